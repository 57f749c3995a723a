// imgpicker-pointermove [MOVES]: the cost of one pointer move over the picture, with the
// preview's repaint, over a 6000x4000 picture against a 100x100 one. The cost must not
// grow with the picture. Run with QT_QPA_PLATFORM=offscreen.
#include "benchsupport.h"
#include "picture/view/timage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double MicrosecondsPerMove(TForm1 &form, int moves)
{
    QWidget *image = form.Image1;
    const QSize area = image->size().boundedTo(QSize(300, 300));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < moves; ++i) {
        const QPointF at((i * 37) % area.width(), (i * 53) % area.height());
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
    const int moves = argc > 1 ? std::max(1, atoi(argv[1])) : 3000;
    bench::FormWorld world;
    const FormServices &services = world.services;

    std::printf("%-12s %14s\n", "picture", "us per move");
    double result[2] = {};
    const QSize sizes[2] = {QSize(6000, 4000), QSize(100, 100)};
    for (int s = 0; s < 2; ++s) {
        TForm1 form(services);
        form.show();
        form.Image1->setPicture(bench::GrainyPicture(sizes[s]));
        GrafikGeladen = true;
        app.processEvents();
        MicrosecondsPerMove(form, 100);
        result[s] = MicrosecondsPerMove(form, moves);
        std::printf("%-12s %14.1f\n", s == 0 ? "6000x4000" : "100x100", result[s]);
    }
    std::printf("ratio %.2f\n", result[0] / result[1]);
    return 0;
}
