// imgpicker-zoom: zooming a 6000x4000 picture. Prints the time to build the zoom pyramid
// and its size against the picture's buffer, the time of each zoom step with its repaint
// of the picture box, and the cost of a pointer move at several zooms against 100 %.
// Run with QT_QPA_PLATFORM=offscreen; bench/zoom-bench.sh runs it at scale 1 and 2.
#include "benchsupport.h"
#include "picture/view/picturenavigator.h"
#include "picture/view/timage.h"
#include "picture/view/zoomlabel.h"
#include "platform/scrollbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// One zoom step as the user sees it: the command, then the box painted in full.
double StepMs(TForm1 &form, void (PictureNavigator::*step)())
{
    QElapsedTimer timer;
    timer.start();
    (form.Navigator1->*step)();
    form.ScrollBox1->viewport()->repaint();
    return Milliseconds(timer);
}

double MicrosecondsPerMove(TForm1 &form, int moves)
{
    QWidget *image = form.Image1;
    form.Navigator1->label()->hide();
    // Moves count only where the picture can be seen in the box.
    const QRect shown = image->visibleRegion().boundingRect();
    const QSize area = shown.size().boundedTo(QSize(300, 300));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < moves; ++i) {
        const QPointF at = QPointF(shown.topLeft()) +
                           QPointF((i * 37) % area.width() + 0.5, (i * 53) % area.height() + 0.5);
        QMouseEvent move(QEvent::MouseMove, at, image->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(image, &move);
        QApplication::processEvents(); // paints what the move changed
    }
    return double(timer.nsecsElapsed()) / 1000.0 / moves;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int moves = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    bench::FormWorld world;
    const FormServices &services = world.services;
    const QSize size(6000, 4000);

    std::printf("pyramid of a 6000x4000 picture\n%-10s %14s %14s %12s\n", "format", "setPicture ms",
                "built after ms", "% of buffer");
    const struct {
        const char *name;
        QImage::Format format;
    } formats[] = {{"RGB888", QImage::Format_RGB888},
                   {"Indexed8", QImage::Format_Indexed8},
                   {"RGB32", QImage::Format_RGB32}};
    for (const auto &f : formats) {
        const QImage picture = bench::GrainyPicture(size, f.format);
        TImage image;
        QElapsedTimer timer;
        timer.start();
        image.setPicture(picture);
        const double shown = Milliseconds(timer);
        const qsizetype bytes = image.pyramid().bytes(); // waits for the build
        const double built = Milliseconds(timer);
        std::printf("%-10s %14.1f %14.1f %11.1f%%\n", f.name, shown, built,
                    100.0 * double(bytes) / double(picture.sizeInBytes()));
    }

    TForm1 form(services);
    form.show();
    form.Image1->setPicture(bench::GrainyPicture(size, QImage::Format_RGB888));
    GrafikGeladen = true;
    app.processEvents();
    form.Image1->pyramid().bytes(); // a person takes longer than the build to press a key
    std::printf("\ndevice-pixel ratio %.1f\n", form.Image1->devicePixelRatioF());

    // From 100 % down to the smallest, up to the largest and back to 100 %.
    std::vector<double> steps;
    std::printf("%-8s %10s\n", "zoom", "step ms");
    auto run = [&](void (PictureNavigator::*step)(), int count) {
        for (int i = 0; i < count; ++i) {
            const double ms = StepMs(form, step);
            steps.push_back(ms);
            std::printf("%-8s %10.2f\n", qPrintable(ZoomPercentText(form.Image1->zoom())), ms);
        }
    };
    run(&PictureNavigator::zoomOut, 7);
    run(&PictureNavigator::zoomIn, 16);
    run(&PictureNavigator::zoomOut, 9);
    run(&PictureNavigator::fitToBox, 1);
    run(&PictureNavigator::showActualSize, 1);
    std::sort(steps.begin(), steps.end());
    std::printf("zoom step: median %.2f ms, slowest %.2f ms (limit 30 ms)\n",
                steps[steps.size() / 2], steps.back());

    std::printf("\n%-8s %14s %10s\n", "zoom", "us per move", "vs 100 %");
    const ZoomFactor zooms[] = {{1, 1}, {1, 32}, {1, 3}, {2, 3}, {4, 1}, {32, 1}};
    double actual = 0;
    for (const ZoomFactor zoom : zooms) {
        form.Image1->setZoom(zoom);
        app.processEvents();
        MicrosecondsPerMove(form, 100);
        const double us = MicrosecondsPerMove(form, moves);
        if (zoom.isOne())
            actual = us;
        std::printf("%-8s %14.1f %10.2f\n", qPrintable(ZoomPercentText(zoom)), us, us / actual);
    }
    return 0;
}
