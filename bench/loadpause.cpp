// imgpicker-loadpause FILE [CANCEL_MS]: opens FILE in the main window as a drop does and
// reports the longest time the event loop went without running, from the start of the
// load until the picture is shown (or, with CANCEL_MS, until Escape cancelled it after
// that long), and for a picture shown while it decodes when the part the box shows was
// final. Run with QT_QPA_PLATFORM=offscreen; IMGPICKER_BENCH_WINDOW=WIDTHxHEIGHT sizes the
// window as a user might, for a larger picture box.
#include "main/form/tform1.h"
#include "picture/sandbox/isolateddecode.h"
#include "picture/view/timage.h"
#include "platform/handlerguard.h"
#include "platform/scrollbox.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/resource.h>

namespace {

class ErrorsToStderr : public Dialogs {
public:
    void ShowMessage(const QString &) override {}
    bool Confirm(const QString &) override { return false; }
    void ShowError(const QString &text) override
    {
        std::fprintf(stderr, "error: %s\n", text.toLocal8Bit().constData());
    }
    std::optional<QString> RunFileDialog(const FileDialogRequest &) override { return {}; }
};

// Long enough for the decoder started with the window to be up and waiting.
constexpr int kDecoderStartMs = 1500;

struct ThreadUse {
    qint64 cpuNs = 0;
    long blocked = 0;   // voluntary context switches
    long preempted = 0; // involuntary ones

    static ThreadUse Now()
    {
        timespec cpu{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        rusage usage{};
        ::getrusage(RUSAGE_THREAD, &usage);
        return {qint64(cpu.tv_sec) * 1000000000 + cpu.tv_nsec, usage.ru_nvcsw, usage.ru_nivcsw};
    }
    ThreadUse operator-(const ThreadUse &before) const
    {
        return {cpuNs - before.cpuNs, blocked - before.blocked, preempted - before.preempted};
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: imgpicker-loadpause FILE [CANCEL_MS] [paste]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int cancelAfter = argc > 2 ? atoi(argv[2]) : 0;
    // The file's bytes come from the clipboard as an encoded PNG instead.
    const bool paste = argc > 3 && std::strcmp(argv[3], "paste") == 0;

    QTemporaryDir dir;
    ErrorsToStderr dialogs;
    FormServices services;
    services.dialogs = &dialogs;
    services.settingsPath = dir.filePath(QStringLiteral("tintorapicker.ini"));
    services.startProgram = [](const QString &, const QString &) { return true; };
    TForm1 form(services);
    form.FormCreate();
    const QStringList size = qEnvironmentVariable("IMGPICKER_BENCH_WINDOW").split(QLatin1Char('x'));
    if (size.size() == 2)
        form.resize(size[0].toInt(), size[1].toInt());
    form.show();
    // As the program does at start; the user takes longer than this to choose a picture.
    PrepareDecoder();
    QThread::msleep(kDecoderStartMs);
    QApplication::processEvents();
    if (paste) {
        QFile bytes(file);
        bytes.open(QIODevice::ReadOnly);
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("image/png"), bytes.readAll());
        QApplication::clipboard()->setMimeData(mime);
    }

    // A tick every millisecond; the longest gap between two is the longest freeze. What the
    // window's thread did meanwhile tells work of its own from waiting: its processor time,
    // and how often it blocked or was put aside for other processes.
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    qint64 longestAt = 0;
    ThreadUse lastUse = ThreadUse::Now(), longestUse{};
    qint64 visibleAt = -1;
    const int boxRows = form.ScrollBox1->viewport()->height();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const TImage &image = *form.Image1;
        if (visibleAt < 0 && image.ShowsFirstRows() && image.FinalRows() >= boxRows)
            visibleAt = now;
        const ThreadUse use = ThreadUse::Now();
        if (now - last > longest) {
            longest = now - last;
            longestAt = last;
            longestUse = use - lastUse;
        }
        last = now;
        lastUse = use;
    });
    if (cancelAfter > 0) {
        QTimer::singleShot(cancelAfter, &form, [&form] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(form.windowHandle(), &escape);
        });
    }
    clock.start();
    ticker.start(1);
    if (paste) {
        QKeyEvent keys(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(form.windowHandle(), &keys);
    } else {
        // A refused picture is reported like in the window; the pause still counts.
        RunHandler(dialogs, [&] { form.OpenPictureFile(file); });
    }
    const qint64 loaded = clock.nsecsElapsed();
    // One more tick, so the gap across the picture's hand-over and first paint counts too.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 50)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    std::printf("%-28s load %8.1f ms   longest pause %6.1f ms (from %.1f ms)   picture %dx%d\n",
                qPrintable(QFileInfo(file).fileName()), loaded / 1e6, longest / 1e6,
                longestAt / 1e6, form.Image1->picture().width(), form.Image1->picture().height());
    std::printf("%-28s   in that pause: %.1f ms on the processor, blocked %ld times, "
                "preempted %ld times\n",
                "", longestUse.cpuNs / 1e6, longestUse.blocked, longestUse.preempted);
    if (visibleAt >= 0)
        std::printf("%-28s   the box's %d rows final after %.1f ms\n", "", boxRows,
                    visibleAt / 1e6);
    return 0;
}
