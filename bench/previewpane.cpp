// imgpicker-previewpane [JPEG] [RUNS]: how long the picture-open dialog stops answering
// while a 6000x4000 JPEG is selected and its preview is made, against the stall a full-size
// decode on the UI thread would cause. Without JPEG, one is made. The dialog must keep
// answering within 100 ms. Run with QT_QPA_PLATFORM=offscreen.
#include "picture/decode/jpegdecoder.h"
#include "picture/load/picturepreviewpane.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kAnswerLimitMs = 100.0;

// Smooth shading with grain, so the coder has photo-like work to do.
QString MakePhoto(const QString &path)
{
    QImage image(6000, 4000, QImage::Format_RGB888);
    quint32 noise = 12345;
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 27) - 16;
            line[3 * x] = uchar(std::clamp(x / 24 + grain, 0, 255));
            line[3 * x + 1] = uchar(std::clamp(y / 16 + grain, 0, 255));
            line[3 * x + 2] = uchar(std::clamp((x + y) / 40 + grain, 0, 255));
        }
    }
    return image.save(path, "JPG", 90) ? path : QString();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Run {
    double longestGapMs = 0; // longest time the event loop did not come round
    double readyMs = 0;      // until the pane showed the picture
};

// Selects the file the way the list does and watches the event loop with a 1 ms timer
// until the pane has the picture.
Run SelectAndWatch(QFileDialog &dialog, PicturePreviewPane &pane, const QString &file)
{
    Run run;
    QSignalSpy shown(&pane, &PicturePreviewPane::Shown);
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        run.longestGapMs = std::max(run.longestGapMs, (now - lastTick) / 1e6);
        lastTick = now;
    });
    ticker.start();
    clock.start();
    emit dialog.currentChanged(file);
    while (shown.isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.readyMs = clock.nsecsElapsed() / 1e6;
    const qint64 now = clock.nsecsElapsed();
    run.longestGapMs = std::max(run.longestGapMs, (now - lastTick) / 1e6);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QString photo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    if (photo.isEmpty()) {
        std::fprintf(stderr, "making a 6000x4000 JPEG...\n");
        photo = MakePhoto(dir.filePath(QStringLiteral("photo.jpg")));
    }
    QFile file(photo);
    if (photo.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no JPEG to work with\n");
        return 2;
    }
    const QByteArray bytes = file.readAll();
    QSize full;
    DecodeJpegScaled(bytes, 8, &full);

    FileDialogRequest request;
    request.filter = QStringLiteral("JPEG-Grafikdatei (*.jpg)|*.jpg");
    request.initialDir = QFileInfo(photo).absolutePath();
    request.makePreview = [](QWidget *parent) { return new PicturePreviewPane(parent); };
    const std::unique_ptr<QFileDialog> dialog = CreateFileDialog(request);
    auto *pane = dialog->findChild<PicturePreviewPane *>();
    dialog->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    std::vector<double> gaps, ready, fullDecode, scaledDecode;
    for (int i = 0; i < runs; ++i) {
        emit dialog->currentChanged(QString()); // back to nothing selected
        const Run run = SelectAndWatch(*dialog, *pane, photo);
        gaps.push_back(run.longestGapMs);
        ready.push_back(run.readyMs);

        QElapsedTimer clock;
        clock.start();
        DecodeJpeg(bytes);
        fullDecode.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        DecodeJpegScaled(bytes, 8, nullptr);
        scaledDecode.push_back(clock.nsecsElapsed() / 1e6);
    }

    const double gap = Median(gaps);
    const double reference = Median(fullDecode);
    std::printf("picture %dx%d, %lld bytes, median of %d runs\n", full.width(), full.height(),
                qlonglong(bytes.size()), runs);
    std::printf("dialog's longest time without answering: %8.1f ms (limit %.0f ms)\n", gap,
                kAnswerLimitMs);
    std::printf("pane showed the picture after:           %8.1f ms\n", Median(ready));
    std::printf("1/8 decode alone:                        %8.1f ms\n", Median(scaledDecode));
    std::printf("full decode on the UI thread would stall: %7.1f ms\n", reference);
    std::printf("stall against full decode:               %8.3f\n", gap / reference);
    return gap <= kAnswerLimitMs ? 0 : 1;
}
