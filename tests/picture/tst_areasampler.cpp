/*
 * Tests AreaSampler, which reduces a square of pixels around a point to one colour: either a mean
 * taken in linear light, or a medoid, the area's own colour with the smallest summed Oklab
 * distance to the rest. Synthetic pictures feed a data-driven test that checks each result against
 * an independent double-precision reference and, where a row gives one, a fixed colour. Further
 * tests cover clipping at the picture's borders, the exactness of the 1 × 1 case, the Alt key
 * bindings that step the size and switch the mode, and reading both settings back from strings.
 */
#include "picture/sample/areasampler.h"
#include "platform/colour/colourspace.h"

#include <QtTest>

#include <cmath>
#include <random>

// Lets QTest data columns hold the sampling mode.
Q_DECLARE_METATYPE(SampleMode)

namespace {

// Stands for "no fixed answer: the reference calculation alone decides".
constexpr QRgb kAnyColour = 0;

// A flat RGB32 picture of one colour.
QImage Uniform(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// White where x + y is even.
QImage Checkerboard(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// Every pixel a colour of its own (almost surely), and no symmetry to make ties.
QImage Noise(QSize size, unsigned seed)
{
    // A fixed seed gives the same picture on every run, so failures repeat; OR-ing in 0xff000000
    // keeps each pixel opaque.
    std::mt19937 random(seed);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random() | 0xff000000);
    return image;
}

// Columns left of `edge` one colour, the rest another; `soft` inserts a blended column.
QImage Edge(QSize size, int edge, bool soft)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           x < edge              ? qRgb(20, 40, 200)
                           : (soft && x == edge) ? qRgb(130, 130, 105)
                                                 : qRgb(240, 220, 10));
    return image;
}

// A grainy flat colour, as a photo's sky or wall, with every 17th pixel far off.
QImage GrainyWithSpecks(QSize size, unsigned seed)
{
    std::mt19937 random(seed);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // random() % 13 - 6 spans -6 to +6, so channels stray that far from (120, 80, 60);
            // pixels whose row-major index is a multiple of 17 are pure green instead.
            const auto grain = [&random] { return int(random() % 13) - 6; };
            image.setPixel(x, y,
                           (y * image.width() + x) % 17 == 0
                               ? qRgb(0, 255, 0)
                               : qRgb(120 + grain(), 80 + grain(), 60 + grain()));
        }
    return image;
}

// Takes the picture by value, so the caller's copy keeps its pixel.
QImage WithPixel(QImage image, QPoint at, QRgb colour)
{
    image.setPixel(at, colour);
    return image;
}

// The reference walks the square pixel by pixel and skips what lies off the picture,
// in double precision, from the published sRGB curve; it shares nothing with the sampler
// but the Oklab conversion.
std::vector<QRgb> ReferencePixels(const QImage &picture, QPoint at, int size)
{
    // For the odd sizes used, -size/2 to size/2 covers exactly size columns and rows centred on
    // at, e.g. -4 to 4 for 9. Pixels off the picture are dropped, so a 9 × 9 area at a corner
    // yields 5 × 5.
    std::vector<QRgb> pixels;
    for (int dy = -size / 2; dy <= size / 2; ++dy)
        for (int dx = -size / 2; dx <= size / 2; ++dx)
            if (picture.valid(at.x() + dx, at.y() + dy))
                pixels.push_back(picture.pixel(at.x() + dx, at.y() + dy) | 0xff000000);
    return pixels;
}

double Linear(int byte)
{
    const double v = byte / 255.0;
    // The sRGB decoding curve: linear up to 0.04045, a 2.4 power above.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int Encoded(double linear)
{
    const double v =
        linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    // Clamped to 0..1 and rounded to the nearest byte.
    return int(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// Averages in linear light and encodes once. Two white and two black pixels give 0.5, which
// encodes to 1.055 × 0.5^(1/2.4) - 0.055 ≈ 0.735; times 255 that is ≈ 187.5, rounded to 188.
QRgb ReferenceMean(const std::vector<QRgb> &pixels)
{
    double r = 0, g = 0, b = 0;
    for (const QRgb p : pixels) {
        r += Linear(qRed(p));
        g += Linear(qGreen(p));
        b += Linear(qBlue(p));
    }
    const double n = double(pixels.size());
    return qRgb(Encoded(r / n), Encoded(g / n), Encoded(b / n));
}

colour::Oklab OklabOf(QRgb p)
{
    return colour::OklabOfLinear({Linear(qRed(p)), Linear(qGreen(p)), Linear(qBlue(p))});
}

// Sum of Oklab ΔE from one colour to every entry of the area, itself included; the medoid is the
// entry that minimises it.
double SummedDistance(const std::vector<colour::Oklab> &area, QRgb from)
{
    const colour::Oklab lab = OklabOf(from);
    double sum = 0;
    for (const colour::Oklab &other : area)
        sum += colour::DeltaEOk(lab, other);
    return sum;
}

QString Hex(QRgb c)
{
    // Compares colours as #rrggbb text, which ignores alpha and prints readable values on failure.
    return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0'));
}

// The keys column packs a key and its modifiers into one int; these two helpers split it again.
int Key(int combination)
{
    return combination & ~int(Qt::KeyboardModifierMask);
}

Qt::KeyboardModifiers Modifiers(int combination)
{
    return Qt::KeyboardModifiers(combination & int(Qt::KeyboardModifierMask));
}

} // namespace

class AreaSamplerTest : public QObject {
    Q_OBJECT
private slots:
    void sampleMatchesReference_data();
    void sampleMatchesReference();
    void areaOffThePictureIsClipped();
    void singlePixelIsThePixel_data();
    void singlePixelIsThePixel();
    void keysStepSizeAndSwitchMode_data();
    void keysStepSizeAndSwitchMode();
    void settingsReadBack_data();
    void settingsReadBack();
};

void AreaSamplerTest::sampleMatchesReference_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("size");
    QTest::addColumn<SampleMode>("mode");
    QTest::addColumn<QRgb>("expected");

    const QRgb teal = qRgb(12, 200, 99);
    // A uniform area must come back unchanged at every size and in both modes.
    for (const int size : AreaSampler::kSizes) {
        QTest::addRow("uniform %dx%d, mean", size, size)
            << Uniform(QSize(40, 40), teal) << QPoint(20, 20) << size << SampleMode::Mean << teal;
        QTest::addRow("uniform %dx%d, median", size, size)
            << Uniform(QSize(40, 40), teal) << QPoint(20, 20) << size << SampleMode::Median << teal;
    }

    const QImage board = Checkerboard(QSize(40, 40));
    const QRgb grey188 = qRgb(188, 188, 188);
    // Half black, half white is 0.5 in linear light: 188, not the 128 of averaged bytes.
    QTest::newRow("checkerboard, corner clipped to 2x2, mean")
        << board << QPoint(0, 0) << 3 << SampleMode::Mean << grey188;
    // The area holds 81 pixels with white at the centre, 41 white and 40 black. The linear mean
    // 41/81 ≈ 0.506 encodes to about 188.55, which rounds to 189, so only the reference decides.
    QTest::newRow("checkerboard 9x9, mean")
        << board << QPoint(20, 20) << 9 << SampleMode::Mean << kAnyColour;
    // The area holds 961 pixels, 481 white and 480 black; 481/961 ≈ 0.5005 encodes to about 187.6,
    // still 188.
    QTest::newRow("checkerboard 31x31, mean")
        << board << QPoint(20, 20) << 31 << SampleMode::Mean << grey188;
    // 3 × 3 around a white centre holds five white and four black.
    QTest::newRow("checkerboard 3x3 on white, median: the majority")
        << board << QPoint(20, 20) << 3 << SampleMode::Median << qRgb(255, 255, 255);
    // (20, 21) has an odd coordinate sum, so the centre is black, and black wins 41 to 40.
    QTest::newRow("checkerboard 9x9 on black, median: the majority")
        << board << QPoint(20, 21) << 9 << SampleMode::Median << qRgb(0, 0, 0);
    // Clipped to 2 × 2, the area holds two of each colour; the tie goes to the colour under the
    // pointer.
    QTest::newRow("checkerboard tie at the top-left, white under the pointer")
        << board << QPoint(0, 0) << 3 << SampleMode::Median << qRgb(255, 255, 255);
    // (39, 0) is black; its clipped area, x 38..39 and y 0..1, again holds two of each.
    QTest::newRow("checkerboard tie at the top-right, black under the pointer")
        << board << QPoint(39, 0) << 3 << SampleMode::Median << qRgb(0, 0, 0);

    const QRgb grey = qRgb(100, 100, 100);
    const QImage outlierAtPointer =
        WithPixel(Uniform(QSize(20, 20), grey), {10, 10}, qRgb(255, 0, 0));
    // A single red pixel in a 5 × 5 grey area: the medoid stays grey even with the pointer on the
    // outlier.
    QTest::newRow("outlier under the pointer, median ignores it")
        << outlierAtPointer << QPoint(10, 10) << 5 << SampleMode::Median << grey;
    QTest::newRow("outlier under the pointer, mean moves")
        << outlierAtPointer << QPoint(10, 10) << 5 << SampleMode::Mean << kAnyColour;
    // A 9 × 9 area around (10, 10) runs from 6 to 14, so (6, 6) is its corner pixel.
    QTest::newRow("outlier in the corner of the area, median ignores it")
        << WithPixel(Uniform(QSize(20, 20), grey), {6, 6}, qRgb(0, 255, 255)) << QPoint(10, 10) << 9
        << SampleMode::Median << grey;

    const QRgb blue = qRgb(20, 40, 200), yellow = qRgb(240, 220, 10);
    // Blue fills columns 0..14. At x 14 a 9 × 9 area spans columns 10..18, five blue and four
    // yellow; at x 15 it spans 11..19, four blue and five yellow, so the side under the pointer
    // wins.
    QTest::newRow("edge, pointer on the last blue column: blue")
        << Edge(QSize(30, 20), 15, false) << QPoint(14, 10) << 9 << SampleMode::Median << blue;
    QTest::newRow("edge, pointer on the first yellow column: yellow")
        << Edge(QSize(30, 20), 15, false) << QPoint(15, 10) << 9 << SampleMode::Median << yellow;
    // With column 15 blended, the area at x 14 holds five blue columns, one blend and three
    // yellow; the medoid stays a pure colour.
    QTest::newRow("soft edge, pointer beside the blend: no blend")
        << Edge(QSize(30, 20), 15, true) << QPoint(14, 10) << 9 << SampleMode::Median << blue;
    QTest::newRow("edge, mean blends")
        << Edge(QSize(30, 20), 15, false) << QPoint(14, 10) << 9 << SampleMode::Mean << kAnyColour;

    const QImage noise = Noise(QSize(12, 9), 7);
    const QPoint corners[] = {{0, 0}, {11, 0}, {0, 8}, {11, 8}};
    // 9 × 9 at each corner of a 12 × 9 picture clips to 5 × 5, tried in both modes.
    for (const QPoint corner : corners) {
        for (const SampleMode mode : {SampleMode::Mean, SampleMode::Median})
            QTest::addRow("clipped at corner %d,%d, %s", corner.x(), corner.y(),
                          mode == SampleMode::Mean ? "mean" : "median")
                << noise << corner << 9 << mode << kAnyColour;
    }
    // The 31 × 31 area covers all 20 pixels of the 5 × 4 picture.
    QTest::newRow("area larger than the picture, median")
        << Noise(QSize(5, 4), 3) << QPoint(2, 1) << 31 << SampleMode::Median << kAnyColour;
    // At (19, 20) the area spans x 4..34 and y 5..35, wholly inside the picture, so 961 pixels;
    // the reference medoid search then computes 961 × 961 distances.
    QTest::newRow("31x31, 961 different colours, median")
        << Noise(QSize(40, 40), 11) << QPoint(19, 20) << 31 << SampleMode::Median << kAnyColour;
    QTest::newRow("31x31, 961 different colours, mean")
        << Noise(QSize(40, 40), 11) << QPoint(19, 20) << 31 << SampleMode::Mean << kAnyColour;
    QTest::newRow("grain with far specks, 15x15 median")
        << GrainyWithSpecks(QSize(30, 30), 13) << QPoint(14, 15) << 15 << SampleMode::Median
        << kAnyColour;
    // Formats other than RGB32 must sample the same way; the reference reads them through
    // QImage::pixel.
    QTest::newRow("8-bit picture, median")
        << Noise(QSize(20, 20), 5).convertToFormat(QImage::Format_Grayscale8) << QPoint(10, 10) << 5
        << SampleMode::Median << kAnyColour;
    QTest::newRow("24-bit picture, mean")
        << Noise(QSize(20, 20), 5).convertToFormat(QImage::Format_RGB888) << QPoint(10, 10) << 15
        << SampleMode::Mean << kAnyColour;
}

void AreaSamplerTest::sampleMatchesReference()
{
    QFETCH(QImage, picture);
    QFETCH(QPoint, at);
    QFETCH(int, size);
    QFETCH(SampleMode, mode);
    QFETCH(QRgb, expected);

    AreaSampler sampler;
    // A new sampler starts at 1 × 1 and moves only along its ladder of sizes, so each row's size
    // must be a step on that ladder or this loop passes it.
    while (sampler.Size() < size)
        sampler.StepUp();
    // One toggle switches between the two modes, as the Alt+M rows show.
    if (mode != sampler.Mode())
        sampler.ToggleMode();
    const QRgb got = sampler.Sample(picture, at);
    // Fixed expectations are checked first; every row is then also checked against the reference.
    if (expected != kAnyColour)
        QCOMPARE(Hex(got), Hex(expected));

    const std::vector<QRgb> pixels = ReferencePixels(picture, at, size);
    if (mode == SampleMode::Mean) {
        // The mean must match the reference to the byte.
        QCOMPARE(Hex(got), Hex(ReferenceMean(pixels)));
        return;
    }
    // The medoid is one of the area's own colours, and none lies closer to all the others.
    QVERIFY2(std::find(pixels.begin(), pixels.end(), got | 0xff000000) != pixels.end(),
             qPrintable(Hex(got)));
    std::vector<colour::Oklab> area;
    for (const QRgb p : pixels)
        area.push_back(OklabOf(p));
    // best is the smallest summed distance that any pixel of the area achieves.
    double best = SummedDistance(area, pixels.front());
    for (const QRgb p : pixels)
        best = std::min(best, SummedDistance(area, p));
    const double sum = SummedDistance(area, got);
    // A relative slack of 1e-5 plus a tiny absolute one accepts another pixel that ties with the
    // best, or that differs only by rounding in the sampler's own arithmetic.
    QVERIFY2(
        sum <= best * (1 + 1e-5) + 1e-9,
        qPrintable(QStringLiteral("%1 sums %2, the best %3").arg(Hex(got)).arg(sum).arg(best)));
}

void AreaSamplerTest::areaOffThePictureIsClipped()
{
    // QRect(-1, -1, 3, 3) clips to pixels 0..1 by 0..1, two white and two black, so the linear
    // mean is again 188. A rectangle wholly off the picture gives black from both Mean and Medoid.
    const QImage board = Checkerboard(QSize(8, 8));
    QCOMPARE(Hex(AreaSampler::Mean(board, QRect(-1, -1, 3, 3))), Hex(qRgb(188, 188, 188)));
    QCOMPARE(Hex(AreaSampler::Mean(board, QRect(20, 20, 3, 3))), Hex(qRgb(0, 0, 0)));
    QCOMPARE(Hex(AreaSampler::Medoid(board, QRect(20, 20, 3, 3), QPoint(0, 0))),
             Hex(qRgb(0, 0, 0)));
}

void AreaSamplerTest::singlePixelIsThePixel_data()
{
    QTest::addColumn<SampleMode>("mode");
    QTest::newRow("mean") << SampleMode::Mean;
    QTest::newRow("median") << SampleMode::Median;
}

// 1 x 1 takes exactly the pixel, whatever the mode: the linear-light round trip must not
// shift a single byte.
void AreaSamplerTest::singlePixelIsThePixel()
{
    QFETCH(SampleMode, mode);
    // 64 × 64 random pixels put many byte values of each channel through the round trip.
    const QImage noise = Noise(QSize(64, 64), 23);
    AreaSampler sampler;
    if (mode != sampler.Mode())
        sampler.ToggleMode();
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            QCOMPARE(Hex(sampler.Sample(noise, QPoint(x, y))), Hex(noise.pixel(x, y)));
}

void AreaSamplerTest::keysStepSizeAndSwitchMode_data()
{
    QTest::addColumn<QList<int>>("keys"); // key | modifiers
    QTest::addColumn<int>("handled");
    QTest::addColumn<QString>("text");

    // Alt is the modifier of every sampler binding.
    const int alt = int(Qt::AltModifier);
    const int plus = alt | Qt::Key_Plus, minus = alt | Qt::Key_Minus, m = alt | Qt::Key_M;
    // Starting from 1 × 1, three steps up reach 9 × 9.
    QTest::newRow("Alt+Plus three times")
        << QList<int>{plus, plus, plus} << 3 << QStringLiteral("Probe 9 × 9, Mittelwert");
    // Shift is tolerated on plus, since on many layouts plus is a shifted key, and Alt+= is taken
    // as the same key.
    QTest::newRow("Alt+Shift+Plus, where plus is shifted")
        << QList<int>{plus | Qt::ShiftModifier} << 1 << QStringLiteral("Probe 3 × 3, Mittelwert");
    QTest::newRow("Alt+=, the unshifted plus key")
        << QList<int>{alt | Qt::Key_Equal} << 1 << QStringLiteral("Probe 3 × 3, Mittelwert");
    // Keypad keys count as well: up twice and down once leaves the size one step above 1 × 1, at 3
    // × 3.
    QTest::newRow("keypad plus twice, keypad minus once")
        << QList<int>{plus | Qt::KeypadModifier, plus | Qt::KeypadModifier,
                      minus | Qt::KeypadModifier}
        << 3 << QStringLiteral("Probe 3 × 3, Mittelwert");
    // Every press is reported as handled, even when the size already sits at its largest, 31, or
    // its smallest, 1.
    QTest::newRow("past the largest size stays at 31")
        << QList<int>(7, plus) << 7 << QStringLiteral("Probe 31 × 31, Mittelwert");
    QTest::newRow("below 1x1 stays at 1")
        << QList<int>{minus} << 1 << QStringLiteral("Probe 1 × 1, Mittelwert");
    // Alt+M switches to the median, and the next four steps end at 15 × 15.
    QTest::newRow("Alt+M, then four sizes up")
        << QList<int>{m, plus, plus, plus, plus} << 5 << QStringLiteral("Probe 15 × 15, Median");
    QTest::newRow("Alt+M twice is the mean again")
        << QList<int>{m, m} << 2 << QStringLiteral("Probe 1 × 1, Mittelwert");
    // None of these is handled: a bare or Ctrl-combined plus, Ctrl+Alt+Plus as AltGr reports it,
    // Shift with minus or M, and Alt with an unbound letter.
    QTest::newRow("not ours: plain, Ctrl, AltGr as Ctrl+Alt, shifted minus and M")
        << QList<int>{Qt::Key_Plus,
                      int(Qt::ControlModifier) | Qt::Key_Plus,
                      int(Qt::ControlModifier) | plus,
                      minus | Qt::ShiftModifier,
                      m | Qt::ShiftModifier,
                      alt | Qt::Key_N}
        << 0 << QStringLiteral("Probe 1 × 1, Mittelwert");
}

void AreaSamplerTest::keysStepSizeAndSwitchMode()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, handled);
    QFETCH(QString, text);
    AreaSampler sampler;
    // Counts the presses HandleKey reports as handled; Text then shows the final size and mode.
    int count = 0;
    for (const int key : keys)
        count += sampler.HandleKey(Key(key), Modifiers(key)) ? 1 : 0;
    QCOMPARE(count, handled);
    QCOMPARE(sampler.Text(), text);
}

void AreaSamplerTest::settingsReadBack_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<SampleMode>("expectedMode");

    // Spaces around the size are trimmed, and the mode name is matched regardless of case.
    QTest::newRow("as written") << "9"
                                << "Median" << 9 << SampleMode::Median;
    QTest::newRow("largest, mean") << "31"
                                   << "Mittelwert" << 31 << SampleMode::Mean;
    QTest::newRow("spaces and case") << " 15 "
                                     << "median" << 15 << SampleMode::Median;
    // Each unreadable setting falls back on its own, the size to 1 × 1 and the mode to the mean,
    // so a size off the ladder keeps a valid mode.
    QTest::newRow("missing") << ""
                             << "" << 1 << SampleMode::Mean;
    QTest::newRow("size off the ladder, mode kept") << "7"
                                                    << "Median" << 1 << SampleMode::Median;
    QTest::newRow("no number") << "neun"
                               << "Modus" << 1 << SampleMode::Mean;
    QTest::newRow("negative") << "-3"
                              << "" << 1 << SampleMode::Mean;
}

void AreaSamplerTest::settingsReadBack()
{
    QFETCH(QString, size);
    QFETCH(QString, mode);
    QFETCH(int, expectedSize);
    QFETCH(SampleMode, expectedMode);
    const AreaSampler read = AreaSampler::FromSettings(size, mode);
    QCOMPARE(read.Size(), expectedSize);
    QCOMPARE(read.Mode(), expectedMode);
    // Writing back what was read and reading it again must give the same state, so SizeSetting and
    // ModeSetting produce strings that FromSettings accepts.
    const AreaSampler again = AreaSampler::FromSettings(read.SizeSetting(), read.ModeSetting());
    QCOMPARE(again.Size(), expectedSize);
    QCOMPARE(again.Mode(), expectedMode);
}

QTEST_MAIN(AreaSamplerTest)
#include "tst_areasampler.moc"
