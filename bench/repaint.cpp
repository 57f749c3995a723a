// imgpicker-repaint [ITERATIONS]: cost of the repaint one pointer move causes (a few pixels)
// over a 6000x4000 picture against a 100x100 one, for the formats the loader produces.
// Run with QT_QPA_PLATFORM=offscreen.
#include "benchsupport.h"
#include "picture/view/timage.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Times `iterations` synchronous repaints of an 8x8 rectangle and returns the mean cost in
// microseconds. The widget must be more than 8 pixels wide and tall, because the modulo uses its
// size less 8.
double MicrosecondsPerRepaint(TImage &widget, int iterations)
{
    const QSize size = widget.size();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i) {
        // The steps of 37 and 53, taken modulo the room left, move the rectangle over the whole
        // widget and keep it inside it; for example, i = 2 on a 100-pixel-wide widget gives x = 74
        // % 92 = 74.
        const int x = (i * 37) % (size.width() - 8);
        const int y = (i * 53) % (size.height() - 8);
        widget.repaint(QRect(x, y, 8, 8));
    }
    // Nanoseconds divided by 1000 give microseconds, which are then divided by the number of
    // repaints.
    return double(timer.nsecsElapsed()) / 1000.0 / iterations;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Without an argument the run uses 2000 repaints; an argument below 1 is raised to 1 so the
    // mean never divides by zero.
    const int iterations = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const struct {
        const char *name;
        QImage::Format format;
    } formats[] = {{"RGB888", QImage::Format_RGB888},
                   {"Indexed8", QImage::Format_Indexed8},
                   {"RGB32", QImage::Format_RGB32}};
    std::printf("%-9s %16s %16s\n", "format", "6000x4000 us", "100x100 us");
    for (const auto &f : formats) {
        double result[2] = {};
        const QSize sizes[2] = {QSize(6000, 4000), QSize(100, 100)};
        for (int s = 0; s < 2; ++s) {
            // Each size gets a fresh widget, so one picture's state cannot affect the next
            // measurement.
            TImage widget;
            widget.setPicture(bench::GrainyPicture(sizes[s], f.format));
            widget.show();
            app.processEvents();
            // A warm-up of 50 repaints, whose result is discarded, keeps first-paint costs out of
            // the measured figure.
            MicrosecondsPerRepaint(widget, 50);
            result[s] = MicrosecondsPerRepaint(widget, iterations);
        }
        std::printf("%-9s %16.1f %16.1f\n", f.name, result[0], result[1]);
    }
    return 0;
}
