// The decoder process: started by the window with its limits on the command line, it
// decodes one picture and ends. Whatever a hostile file does to the readers happens here.
#include "picture/decode/loadcontrol.h"
#include "picture/decode/picturestorage.h"
#include "picture/sandbox/decoderprotocol.h"
#include "picture/sandbox/decoderservice.h"
#include "picture/sandbox/sharedpicture.h"
#include "platform/sanitizer.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long long Argument(int argc, char **argv, const char *name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::atoll(argv[i + 1]);
    }
    return 0;
}

void Limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    ::setrlimit(resource, &limit);
}

// Qt's notes about its own set-up (no runtime folder, fonts) are no news to the user; the
// window words whatever went wrong with a picture, so the decoder says nothing itself.
void Quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        std::fputs(message.toLocal8Bit().append('\n').constData(), stderr);
}

bool RequestWaiting(int socket)
{
    pollfd watched{socket, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace decoderprotocol;
    // Ends with the window, even when the window is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != pid_t(Argument(argc, argv, "--parent")))
        return 0;
    const long long memory = Argument(argc, argv, "--memory");
    const long long seconds = Argument(argc, argv, "--cpu");
#ifndef IMGPICKER_ADDRESS_SANITIZER
    // AddressSanitizer reserves terabytes of address space for its shadow, so a checked
    // build of the decoder runs without the cap; the released program always has it.
    if (memory > 0)
        Limit(RLIMIT_AS, rlim_t(memory), rlim_t(memory));
#endif
    if (seconds > 0)
        Limit(RLIMIT_CPU, rlim_t(seconds), rlim_t(seconds + 5));
    Limit(RLIMIT_CORE, 0, 0);

    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(Quiet);
    QGuiApplication app(argc, argv);
    // A spare waits long enough to load every reader first. A decoder started for a picture
    // that is already waiting goes straight at it; it loads what that picture needs.
    if (!RequestWaiting(kSocketDescriptor))
        WarmUpDecoders();
    PictureStorage::SetPlace(&SharedPicture::Create);

    void *page =
        ::mmap(nullptr, kProgressBytes, PROT_READ | PROT_WRITE, MAP_SHARED, kProgressDescriptor, 0);
    ::close(kProgressDescriptor);
    auto *progress = page == MAP_FAILED ? nullptr : static_cast<PictureLoadControl *>(page);
    // Nothing is left to tidy once the reply is sent, and tearing Qt down would reach for
    // files the confinement refuses (the font configuration a JPEG never needed).
    const int code = ServeDecodeRequest(kSocketDescriptor, progress);
    std::fflush(stderr);
    ::_exit(code);
}
