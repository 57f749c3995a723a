/*
 * Tests PaletteExtractor::Extract on synthetic pictures whose colours are known: blocks of given
 * colours with repeatable jitter, grey ramps and noisy gradients. Results are judged by CIEDE2000
 * distance, found by taking 8-bit channels through linear light and XYZ to Lab. The cases check
 * that colours come out most frequent first and that given fixed colours are complemented rather
 * than repeated. They also check that the output does not change with pixel format, thread count
 * or area cropping. A ColourHistogram fed rows while they are still arriving must give the same
 * colours as the finished picture, and empty inputs must give nothing.
 */
#include "picture/extract/colourhistogram.h"
#include "picture/extract/paletteextractor.h"
#include "platform/colour/colourspace.h"

#include <QPainter>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <limits>

#include <sched.h>

namespace {

// Only the red, green and blue bytes are read, so alpha never affects the Lab value or any
// distance built on it.
colour::Lab LabOf(QRgb c)
{
    return colour::LabOfXyz(
        colour::XyzOfLinear(colour::ToLinear(colour::RgbOfBytes(qRed(c), qGreen(c), qBlue(c)))));
}

// A result of 0 means both pixels map to the same Lab value, which is what a tolerance of 0.0 in
// findsKnownClusters demands.
double DeltaE(QRgb x, QRgb y)
{
    return colour::DeltaE2000(LabOf(x), LabOf(y));
}

// Side by side blocks of the given colours, in the given shares of the width, with
// every channel moved by up to ±noise from a fixed sequence.
QImage Blocks(const QList<QRgb> &colours, const QList<int> &shares, int noise, int height = 60)
{
    // Each share is a count of columns, so the shares {50, 40, 30, 20, 10} give a picture 150
    // pixels wide.
    int width = 0;
    for (int share : shares)
        width += share;
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed makes every call with the same arguments build the same image, so results can
    // be compared exactly between runs.
    quint32 state = 12345;
    auto jitter = [&](int value) {
        // With no noise the state is not advanced and channels pass through untouched.
        if (noise == 0)
            return value;
        state = state * 1103515245u + 12345u;
        // The offset runs from -noise to +noise: with noise 6 the modulus is 13, giving 0..12,
        // minus 6 gives -6..6, then clamped to 0..255.
        return std::clamp(value + int((state >> 16) % (2 * noise + 1)) - noise, 0, 255);
    };
    for (int y = 0; y < height; ++y) {
        int x = 0;
        for (qsizetype i = 0; i < colours.size(); ++i) {
            // x is not reset between colours, so each block starts where the previous one ended
            // and the blocks abut.
            for (int end = x + shares[i]; x < end; ++x)
                image.setPixel(x, y,
                               qRgb(jitter(qRed(colours[i])), jitter(qGreen(colours[i])),
                                    jitter(qBlue(colours[i]))));
        }
    }
    return image;
}

// Returns infinity when among is empty, so any real distance compared against it is smaller.
double Nearest(QRgb c, const QList<QRgb> &among)
{
    double best = std::numeric_limits<double>::infinity();
    for (QRgb other : among)
        best = std::min(best, DeltaE(c, other));
    return best;
}

// A diagonal gradient between two colours, every channel moved by up to ±noise.
QImage NoisyGradient(QSize size, QRgb from, QRgb to, int noise)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // The gradient runs from the top left to the bottom right corner, so colours change along both
    // axes.
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(from));
    gradient.setColorAt(1, QColor(to));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    quint32 state = 777;
    // There is no noise == 0 shortcut here: a modulus of 1 gives an offset of 0, but the state
    // still advances.
    auto jitter = [&](int value) {
        state = state * 1103515245u + 12345u;
        return std::clamp(value + int((state >> 16) % (2 * noise + 1)) - noise, 0, 255);
    };
    for (int y = 0; y < size.height(); ++y) {
        // Writing through QRgb relies on Format_RGB32 storing one 32-bit word per pixel.
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(jitter(qRed(row[x])), jitter(qGreen(row[x])), jitter(qBlue(row[x])));
    }
    return image;
}

bool AllDifferent(const QList<QRgb> &colours)
{
    // Duplicates collapse in the set, so its size falls below the list's size exactly when some
    // colour repeats.
    return QSet<QRgb>(colours.begin(), colours.end()).size() == colours.size();
}

} // namespace

class PaletteExtractorTest : public QObject {
    Q_OBJECT
private slots:
    void findsKnownClusters_data();
    void findsKnownClusters();
    void gradientIsCoveredEvenly();
    void complementsFixedColours_data();
    void complementsFixedColours();
    void fewerColoursThanAsked();
    void sameColoursEveryTimeAndFromEveryLayout_data();
    void sameColoursEveryTimeAndFromEveryLayout();
    void sameColoursOnOneCoreAsOnAll_data();
    void sameColoursOnOneCoreAsOnAll();
    void areaCountsOnlyItsPixels();
    void rowsCountedAsTheyComeGiveTheSameColours_data();
    void rowsCountedAsTheyComeGiveTheSameColours();
    void nothingToGive();
};

void PaletteExtractorTest::findsKnownClusters_data()
{
    QTest::addColumn<QList<QRgb>>("truth");
    QTest::addColumn<QList<int>>("shares");
    QTest::addColumn<int>("noise");
    QTest::addColumn<double>("tolerance");

    // Shares fall from 50 to 10, so the order of truth is also the expected order by frequency;
    // noise 6 allows a Lab error of up to 1.0.
    QTest::newRow("blocks with noise")
        << QList<QRgb>{qRgb(200, 30, 40), qRgb(30, 150, 90), qRgb(240, 220, 20), qRgb(20, 20, 80),
                       qRgb(128, 128, 128)}
        << QList<int>{50, 40, 30, 20, 10} << 6 << 1.0;
    // The rare colour must not be swallowed by the common one, and comes second.
    QTest::newRow("two colours, 1 in 200")
        << QList<QRgb>{qRgb(70, 110, 160), qRgb(250, 120, 0)} << QList<int>{995, 5} << 0 << 0.0;
    // Two dark greys 30 levels apart must come back as separate exact colours, not merged into
    // their average.
    QTest::newRow("near colours, exact")
        << QList<QRgb>{qRgb(10, 10, 10), qRgb(40, 40, 40), qRgb(200, 200, 200)}
        << QList<int>{30, 20, 10} << 0 << 0.0;
}

void PaletteExtractorTest::findsKnownClusters()
{
    QFETCH(QList<QRgb>, truth);
    QFETCH(QList<int>, shares);
    QFETCH(int, noise);
    QFETCH(double, tolerance);

    const QList<QRgb> found =
        PaletteExtractor::Extract(Blocks(truth, shares, noise), QRect(), {}, int(truth.size()));
    QCOMPARE(found.size(), truth.size());
    // The shares fall, so the most frequent first means the order of the truth.
    for (qsizetype i = 0; i < truth.size(); ++i)
        QVERIFY2(DeltaE(found[i], truth[i]) <= tolerance,
                 qPrintable(QStringLiteral("%1: found %2 for %3")
                                .arg(i)
                                .arg(found[i], 8, 16)
                                .arg(truth[i], 8, 16)));
}

// Each column x of the ramp holds grey (x, x, x), so all 256 greys appear in equal amounts.
void PaletteExtractorTest::gradientIsCoveredEvenly()
{
    // A grey ramp: 8 greys, and no pixel far from its nearest one (evenly spaced greys
    // would leave at most 6.3).
    QImage ramp(256, 20, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 20; ++y)
            ramp.setPixel(x, y, qRgb(x, x, x));
    const QList<QRgb> found = PaletteExtractor::Extract(ramp, QRect(), {}, 8);
    QCOMPARE(found.size(), 8);
    QVERIFY(AllDifferent(found));
    double worst = 0;
    for (int x = 0; x < 256; ++x)
        worst = std::max(worst, Nearest(qRgb(x, x, x), found));
    // The threshold of 8.0 leaves some slack over the 6.3 that evenly spaced greys would reach.
    QVERIFY2(worst < 8.0, qPrintable(QString::number(worst)));
    for (QRgb c : found)
        QVERIFY(std::abs(qRed(c) - qGreen(c)) <= 1 && std::abs(qGreen(c) - qBlue(c)) <= 1);
}

void PaletteExtractorTest::complementsFixedColours_data()
{
    QTest::addColumn<QList<QRgb>>("fixed");
    QTest::addColumn<QList<QRgb>>("expected");

    // Shares in the picture are red 40, blue 30, green 20 and white 10, which fixes the expected
    // order in each row.
    const QRgb red = qRgb(220, 20, 30), blue = qRgb(20, 40, 200), green = qRgb(30, 180, 60),
               white = qRgb(250, 250, 250);
    // Blue is fixed, so the other three come back in frequency order, and the count asked is
    // three.
    QTest::newRow("one of the picture's") << QList<QRgb>{blue} << QList<QRgb>{red, green, white};
    QTest::newRow("none of the picture's")
        << QList<QRgb>{qRgb(0, 0, 0)} << QList<QRgb>{red, blue, green, white};
    QTest::newRow("two of the picture's") << QList<QRgb>{red, white} << QList<QRgb>{blue, green};
    // A fixed colour beside a cluster takes it over: no new colour goes there.
    QTest::newRow("close to a cluster")
        << QList<QRgb>{qRgb(222, 22, 32)} << QList<QRgb>{blue, green, white};
}

void PaletteExtractorTest::complementsFixedColours()
{
    QFETCH(QList<QRgb>, fixed);
    QFETCH(QList<QRgb>, expected);

    const QRgb red = qRgb(220, 20, 30), blue = qRgb(20, 40, 200), green = qRgb(30, 180, 60),
               white = qRgb(250, 250, 250);
    // Built without noise, so every returned colour can be compared for exact equality.
    const QImage picture = Blocks({red, blue, green, white}, {40, 30, 20, 10}, 0);
    const QList<QRgb> found =
        PaletteExtractor::Extract(picture, QRect(), fixed, int(expected.size()));
    // The picture's own colours come back exactly, the most frequent first; none is
    // invented to make up the number.
    QCOMPARE(found, expected);
}

// Asking for 16 colours from a picture holding three returns only those three, most frequent first
// by their 3, 2 and 1 columns.
void PaletteExtractorTest::fewerColoursThanAsked()
{
    const QList<QRgb> three{qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    const QList<QRgb> found =
        PaletteExtractor::Extract(Blocks(three, {3, 2, 1}, 0), QRect(), {}, 16);
    QCOMPARE(found, three);
    // With one of them given, only the other two are new.
    QCOMPARE(PaletteExtractor::Extract(Blocks(three, {3, 2, 1}, 0), QRect(), {three[0]}, 16),
             (QList<QRgb>{three[1], three[2]}));
}

void PaletteExtractorTest::sameColoursEveryTimeAndFromEveryLayout_data()
{
    // Each row converts the same picture to another pixel layout; the result must match the RGB32
    // extraction exactly.
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("32-bit") << QImage::Format_RGB32;
    QTest::newRow("packed") << QImage::Format_RGB888;
    QTest::newRow("with alpha") << QImage::Format_ARGB32;
    QTest::newRow("64-bit") << QImage::Format_RGBX64;
}

void PaletteExtractorTest::sameColoursEveryTimeAndFromEveryLayout()
{
    QFETCH(QImage::Format, format);
    // Large enough to be counted in bands on several threads, and sampled.
    QImage picture(3000, 3000, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 3000, 3000);
    gradient.setColorAt(0, QColor(250, 40, 10));
    gradient.setColorAt(0.5, QColor(20, 200, 120));
    gradient.setColorAt(1, QColor(30, 20, 90));
    painter.fillRect(picture.rect(), gradient);
    painter.end();
    // The fixed colour is the gradient's middle stop, so it lies inside the picture's own colours.
    const QList<QRgb> fixed{qRgb(20, 200, 120)};
    const QList<QRgb> first = PaletteExtractor::Extract(picture, QRect(), fixed, 15);
    QCOMPARE(first.size(), 15);
    // Concatenating with fixed and checking for repeats shows no returned colour duplicates the
    // fixed one.
    QVERIFY(AllDifferent(first + fixed));
    // Two further runs on the converted picture must give identical lists, showing repeatable
    // results as well as layout independence.
    for (int run = 0; run < 2; ++run)
        QCOMPARE(PaletteExtractor::Extract(picture.convertToFormat(format), QRect(), fixed, 15),
                 first);
}

void PaletteExtractorTest::sameColoursOnOneCoreAsOnAll_data()
{
    QTest::addColumn<QImage>("picture");
    // Over a million pixels, so that counting runs in bands; many colours, so that the seeds
    // run side by side.
    QTest::newRow("many colours") << NoisyGradient({1200, 1000}, qRgb(240, 30, 10),
                                                   qRgb(10, 60, 230), 24);
    // So few cells that the exact colours are counted again.
    QTest::newRow("few close colours")
        << NoisyGradient({1200, 1000}, qRgb(40, 44, 52), qRgb(60, 58, 70), 3);
}

void PaletteExtractorTest::sameColoursOnOneCoreAsOnAll()
{
    QFETCH(QImage, picture);
    cpu_set_t all;
    // The test needs at least two allowed processors to compare against a single-processor run, so
    // it skips otherwise.
    if (sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < 2)
        QSKIP("needs two processors");
    const QList<QRgb> fixed{qRgb(128, 128, 128)};
    const QList<QRgb> onAll = PaletteExtractor::Extract(picture, QRect(), fixed, 15);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Pins the process to the lowest numbered processor it is allowed to use.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
    // Confirms Qt sees the pinning, so the second extraction really runs with one thread.
    QCOMPARE(QThread::idealThreadCount(), 1);
    const QList<QRgb> onOne = PaletteExtractor::Extract(picture, QRect(), fixed, 15);
    // The original affinity is restored before the result checks, so a failed comparison does not
    // leave the process pinned.
    QCOMPARE(sched_setaffinity(0, sizeof all, &all), 0);
    QCOMPARE(onAll.size(), 15);
    QCOMPARE(onOne, onAll);
}

void PaletteExtractorTest::areaCountsOnlyItsPixels()
{
    const QImage picture =
        Blocks({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}, {100, 100, 100}, 4);
    // The first area spans the green and blue blocks, the second touches the left and top edges,
    // and the third runs past the 300 by 60 picture and clips to 10 by 10.
    for (const QRect area :
         {QRect(150, 10, 100, 30), QRect(0, 0, 120, 60), QRect(290, 50, 50, 50)}) {
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
            const QImage shown = picture.convertToFormat(format);
            // Extracting from an area must equal extracting from a cropped copy, in both 32-bit
            // and packed 24-bit layouts.
            QCOMPARE(PaletteExtractor::Extract(shown, area, {}, 4),
                     PaletteExtractor::Extract(picture.copy(area.intersected(picture.rect())),
                                               QRect(), {}, 4));
        }
    }
}

void PaletteExtractorTest::rowsCountedAsTheyComeGiveTheSameColours_data()
{
    QTest::addColumn<QImage>("picture");
    // Large enough to be counted in bands on several threads.
    QTest::newRow("many colours") << NoisyGradient({1200, 1000}, qRgb(240, 30, 10),
                                                   qRgb(10, 60, 230), 24)
                                         .convertToFormat(QImage::Format_RGB888);
    QTest::newRow("few close colours")
        << NoisyGradient({1200, 1000}, qRgb(40, 44, 52), qRgb(60, 58, 70), 3)
               .convertToFormat(QImage::Format_RGB888);
}

// A picture still being decoded is counted a stretch of rows at a time, by threads that each
// wait for their rows; what comes out is what counting the finished picture gives.
void PaletteExtractorTest::rowsCountedAsTheyComeGiveTheSameColours()
{
    QFETCH(QImage, picture);
    const QList<QRgb> whole = PaletteExtractor::Extract(picture, QRect(), {}, 12);

    // The callback reports how many rows are ready: 0, 37, 74 and so on, capped at the height; for
    // example the eleventh call returns 370. It is atomic because counting threads may call it at
    // once.
    std::atomic<int> asked = 0;
    const ColourHistogram counted(picture, QRect(),
                                  [&] { return std::min(picture.height(), asked++ * 37); });
    QCOMPARE(PaletteExtractor::Extract(counted, {}, 12), whole);

    // Given up halfway: nothing is counted, and nothing waits for rows that never come.
    std::atomic<int> calls = 0;
    // The first five calls report a third of the rows, and every later call returns -1; the
    // histogram must end with no bins.
    const ColourHistogram abandoned(picture, QRect(),
                                    [&] { return calls++ < 5 ? picture.height() / 3 : -1; });
    QVERIFY(abandoned.bins().isEmpty());
}

void PaletteExtractorTest::nothingToGive()
{
    // A 10 by 10 picture of a single colour.
    const QImage picture = Blocks({qRgb(1, 2, 3)}, {10}, 0, 10);
    // A null image, a count of zero, a fixed colour covering the only colour, and an area wholly
    // outside the picture each give an empty list.
    QVERIFY(PaletteExtractor::Extract(QImage(), QRect(), {}, 16).isEmpty());
    QVERIFY(PaletteExtractor::Extract(picture, QRect(), {}, 0).isEmpty());
    QVERIFY(PaletteExtractor::Extract(picture, QRect(), {qRgb(1, 2, 3)}, 16).isEmpty());
    QVERIFY(PaletteExtractor::Extract(picture, QRect(50, 50, 10, 10), {}, 16).isEmpty());
}

QTEST_MAIN(PaletteExtractorTest)
#include "tst_paletteextractor.moc"
