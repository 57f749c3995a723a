// Starts a program and reports, in microseconds from just before its start, when the X server
// maps a top-level window whose title begins with a given text. It waits for the server's
// map notice instead of polling, so it takes no processor time from the program it measures.
// The program is ended once its window is mapped.
//
// usage: imgpicker-mapprobe TITLE_PREFIX TIMEOUT_MS -- PROGRAM [ARGS...]
// Prints the microseconds, or "timeout" and exits 1.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace {

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::string TextProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    std::string text;
    if (reply && reply->format == 8)
        text.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                    size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5 || std::string_view(argv[3]) != "--") {
        std::fprintf(stderr, "usage: %s TITLE_PREFIX TIMEOUT_MS -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string_view prefix = argv[1];
    const auto timeout = std::chrono::milliseconds(std::atol(argv[2]));

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t netWmName = Atom(connection, "_NET_WM_NAME");
    // Without a window manager every program window is a child of the root, so the root's
    // structure notices carry each map. The checked request makes sure the selection is in
    // place before the program starts.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t *error = xcb_request_check(
        connection,
        xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::fprintf(stderr, "cannot watch the root window\n");
        std::free(error);
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The probe's output is the measurement alone; the program writes to standard error.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    int result = 1;
    bool seen = false;
    while (!seen) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !seen) {
                const auto mapped = std::chrono::steady_clock::now() - start;
                const xcb_window_t window =
                    reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
                if (TextProperty(connection, window, netWmName).starts_with(prefix) ||
                    TextProperty(connection, window, XCB_ATOM_WM_NAME).starts_with(prefix)) {
                    const auto us =
                        std::chrono::duration_cast<std::chrono::microseconds>(mapped).count();
                    std::printf("%lld\n", static_cast<long long>(us));
                    result = 0;
                    seen = true;
                }
            }
            std::free(event);
        }
        if (seen)
            break;
        if (xcb_connection_has_error(connection)) {
            std::fprintf(stderr, "the X connection broke\n");
            break;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "%s ended before its window was mapped\n", argv[4]);
            xcb_disconnect(connection);
            return 1;
        }
        const auto left = timeout - (std::chrono::steady_clock::now() - start);
        if (left <= std::chrono::steady_clock::duration::zero()) {
            std::printf("timeout\n");
            break;
        }
        // Wakes for the next notice; the short limit only lets a program that dies be noticed.
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&fd, 1, 50);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    return result;
}
