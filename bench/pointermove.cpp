// imgpicker-pointermove [MOVES]: the cost of one pointer move over the picture, with the
// preview's repaint, over a 6000x4000 picture against a 100x100 one, for a single pixel and
// for a 31x31 sample (mean, and median over noise where all 961 colours differ). The cost
// must not grow with the picture; a 31x31 move should stay within 2 ms for the median and
// 0.3 ms for the mean. Run with QT_QPA_PLATFORM=offscreen.
#include "benchsupport.h"
#include "picture/view/timage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

struct Cost {
    double wall = 0, cpu = 0; // microseconds per move
};

// The processor time is shown beside the wall time: on a shared machine the wall time also
// counts the waits for a core.
Cost MicrosecondsPerMove(TForm1 &form, int moves)
{
    QWidget *image = form.Image1;
    const QSize area = image->size().boundedTo(QSize(300, 300));
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpu = std::clock();
    for (int i = 0; i < moves; ++i) {
        const QPointF at((i * 37) % area.width(), (i * 53) % area.height());
        QMouseEvent move(QEvent::MouseMove, at, image->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(image, &move);
        QApplication::processEvents(); // paints what the move changed
    }
    return {double(timer.nsecsElapsed()) / 1000.0 / moves,
            double(std::clock() - cpu) * 1e6 / CLOCKS_PER_SEC / moves};
}

// Every pixel of its own colour: the median's worst case.
QImage Noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(1);
    for (int y = 0; y < image.height(); ++y)
        random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), image.width());
    return image;
}

AreaSampler Sample(int size, SampleMode mode)
{
    AreaSampler sampler;
    while (sampler.Size() < size)
        sampler.StepUp();
    if (sampler.Mode() != mode)
        sampler.ToggleMode();
    return sampler;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int moves = argc > 1 ? std::max(1, atoi(argv[1])) : 3000;
    bench::FormWorld world;
    const FormServices &services = world.services;

    struct Case {
        const char *name;
        AreaSampler sampler;
        bool noise;
    };
    const Case cases[] = {
        {"1x1", AreaSampler(), false},
        {"31x31 mean", Sample(31, SampleMode::Mean), false},
        {"31x31 median", Sample(31, SampleMode::Median), true},
    };
    const QSize sizes[2] = {QSize(6000, 4000), QSize(100, 100)};
    std::printf("%-14s %-12s %14s %14s\n", "sample", "picture", "us per move", "cpu us");
    for (const Case &c : cases) {
        Cost result[2];
        for (int s = 0; s < 2; ++s) {
            TForm1 form(services);
            form.show();
            form.Image1->setPicture(c.noise ? Noise(sizes[s]) : bench::GrainyPicture(sizes[s]));
            form.Image1->setSampler(c.sampler);
            GrafikGeladen = true;
            app.processEvents();
            MicrosecondsPerMove(form, 100);
            result[s] = MicrosecondsPerMove(form, moves);
            std::printf("%-14s %-12s %14.1f %14.1f\n", c.name, s == 0 ? "6000x4000" : "100x100",
                        result[s].wall, result[s].cpu);
        }
        std::printf("%-14s ratio %.2f (cpu %.2f)\n", c.name, result[0].wall / result[1].wall,
                    result[0].cpu / result[1].cpu);
    }
    return 0;
}
