// imgpicker-loadpause FILE [CANCEL_MS]: opens FILE in the main window as a drop does and
// reports the longest time the event loop went without running, from the start of the
// load until the picture is shown (or, with CANCEL_MS, until Escape cancelled it after
// that long). Run with QT_QPA_PLATFORM=offscreen.
#include "main/form/tform1.h"
#include "picture/view/timage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>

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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: imgpicker-loadpause FILE [CANCEL_MS]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int cancelAfter = argc > 2 ? atoi(argv[2]) : 0;

    QTemporaryDir dir;
    ErrorsToStderr dialogs;
    FormServices services;
    services.dialogs = &dialogs;
    services.settingsPath = dir.filePath(QStringLiteral("tintorapicker.ini"));
    services.startProgram = [](const QString &, const QString &) { return true; };
    TForm1 form(services);
    form.FormCreate();
    form.show();
    QApplication::processEvents();

    // A tick every millisecond; the longest gap between two is the longest freeze.
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    qint64 longestAt = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last > longest) {
            longest = now - last;
            longestAt = last;
        }
        last = now;
    });
    if (cancelAfter > 0) {
        QTimer::singleShot(cancelAfter, &form, [&form] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(form.windowHandle(), &escape);
        });
    }
    clock.start();
    ticker.start(1);
    form.OpenPictureFile(file);
    const qint64 loaded = clock.nsecsElapsed();
    // One more tick, so the gap across the picture's hand-over and first paint counts too.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 50)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    std::printf("%-28s load %8.1f ms   longest pause %6.1f ms (from %.1f ms)   picture %dx%d\n",
                qPrintable(QFileInfo(file).fileName()), loaded / 1e6, longest / 1e6,
                longestAt / 1e6, form.Image1->picture().width(), form.Image1->picture().height());
    return 0;
}
