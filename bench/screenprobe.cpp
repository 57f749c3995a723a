// Starts a program and reports, in microseconds from just before its start, when a point of
// the X screen first shows a given colour: the time a person waits to see it. The screen is
// read every `interval` microseconds, a single pixel at a time, so the probe itself costs
// next to nothing. The program is ended once the colour is seen.
//
// usage: imgpicker-screenprobe X Y RRGGBB TOLERANCE TIMEOUT_MS -- PROGRAM [ARGS...]
// Prints the microseconds, or "timeout" and exits 1.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr auto kInterval = std::chrono::microseconds(500);

struct Rgb {
    int r, g, b;
};

bool Near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

bool PixelAt(xcb_connection_t *connection, xcb_window_t root, int x, int y, Rgb &rgb)
{
    xcb_get_image_reply_t *reply =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x),
                                          int16_t(y), 1, 1, ~0u),
                            nullptr);
    if (!reply)
        return false;
    const uint8_t *data = xcb_get_image_data(reply);
    // A 24-bit TrueColor screen stores a pixel as B, G, R, pad.
    rgb = {data[2], data[1], data[0]};
    std::free(reply);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 8 || std::string_view(argv[6]) != "--") {
        std::fprintf(stderr, "usage: %s X Y RRGGBB TOLERANCE TIMEOUT_MS -- PROGRAM [ARGS...]\n",
                     argv[0]);
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const long colour = std::strtol(argv[3], nullptr, 16);
    const Rgb wanted{int(colour >> 16 & 0xff), int(colour >> 8 & 0xff), int(colour & 0xff)};
    const int tolerance = std::atoi(argv[4]);
    const auto timeout = std::chrono::milliseconds(std::atol(argv[5]));

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[7], argv + 7);
        _exit(127);
    }
    int result = 1;
    for (;;) {
        Rgb seen{};
        if (PixelAt(connection, root, x, y, seen) && Near(seen, wanted, tolerance)) {
            const auto waited = std::chrono::steady_clock::now() - start;
            std::printf("%lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::microseconds>(waited).count()));
            result = 0;
            break;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "%s ended before the colour showed\n", argv[7]);
            xcb_disconnect(connection);
            return 1;
        }
        if (std::chrono::steady_clock::now() - start > timeout) {
            std::printf("timeout\n");
            break;
        }
        std::this_thread::sleep_for(kInterval);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    return result;
}
