/*
 * Checks the mip pyramid that MipPyramid::build makes from a picture, and the level that levelFor
 * hands back for a given number of device pixels per picture pixel. Pattern makes the source
 * pictures in each tested format. The tests then check four things: the pyramid's byte total
 * against kMaxShare of the picture, the first level each format gets, the rounded mean of each 2x2
 * square, and which level a scale picks. Each test builds the pyramid before asking levelFor, and
 * passes levelFor the same picture it was built from.
 */
#include "picture/view/mippyramid.h"

#include <QtTest>

namespace {

// Builds a diagonal ramp with v = (x*7 + y*13) mod 256, so neighbouring pixels differ; a colour
// pattern also carries x and y in green and blue, wrapped at 256.
QImage Pattern(QSize size, QImage::Format format, bool grey)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int v = (x * 7 + y * 13) % 256;
            image.setPixel(x, y, grey ? qRgb(v, v, v) : qRgb(v, x % 256, y % 256));
        }
    // A grey Indexed8 picture gets a 256-entry grey palette in which index i is grey level i, so
    // each pixel's index is just its red value; every other case goes through convertToFormat.
    if (format == QImage::Format_Indexed8 && grey) {
        QImage indexed(size, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table << qRgb(i, i, i);
        indexed.setColorTable(table);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                indexed.setPixel(x, y, uint(qRed(image.pixel(x, y))));
        return indexed;
    }
    return image.convertToFormat(format);
}

} // namespace

class MipPyramidTest : public QObject {
    Q_OBJECT
private slots:
    void staysWithinShareAndReachesSmallestZoom_data();
    void staysWithinShareAndReachesSmallestZoom();
    void eachPixelIsTheMeanOfItsSquare_data();
    void eachPixelIsTheMeanOfItsSquare();
    void levelForTheDeviceResolution_data();
    void levelForTheDeviceResolution();
};

void MipPyramidTest::staysWithinShareAndReachesSmallestZoom_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<int>("firstLevel");
    QTest::newRow("RGB888 photo") << QImage::Format_RGB888 << false << 1;
    QTest::newRow("RGB32 bitmap") << QImage::Format_RGB32 << false << 1;
    QTest::newRow("ARGB32 bitmap") << QImage::Format_ARGB32 << false << 1;
    QTest::newRow("grey JPEG") << QImage::Format_Indexed8 << true << 1;
    // True-colour and grey indexed pictures start their levels at 1, a palette picture at 2 and a
    // one-bit picture at 4.
    QTest::newRow("palette bitmap") << QImage::Format_Indexed8 << false << 2;
    QTest::newRow("one-bit bitmap") << QImage::Format_Mono << false << 4;
}

void MipPyramidTest::staysWithinShareAndReachesSmallestZoom()
{
    QFETCH(QImage::Format, format);
    QFETCH(bool, grey);
    QFETCH(int, firstLevel);
    // Odd sizes, so that each level rounds up.
    const QImage picture = Pattern(QSize(1201, 803), format, grey);
    MipPyramid pyramid;
    pyramid.build(picture);
    // The whole pyramid must fit in kMaxShare of the picture's own bytes; on failure the message
    // gives both byte counts.
    QVERIFY2(pyramid.bytes() <= picture.sizeInBytes() * MipPyramid::kMaxShare,
             qPrintable(
                 QStringLiteral("%1 of %2 bytes").arg(pyramid.bytes()).arg(picture.sizeInBytes())));
    QCOMPARE(pyramid.firstLevel(), firstLevel);
    const MipPyramid::Level smallest = pyramid.levelFor(picture, 1.0 / 32);
    QCOMPARE(smallest.level, MipPyramid::kDeepestLevel);
    // 1201x803 halved five times, rounding up each time, gives 1201→601→301→151→76→38 and
    // 803→402→201→101→51→26.
    QCOMPARE(smallest.image->size(), QSize(38, 26));
}

void MipPyramidTest::eachPixelIsTheMeanOfItsSquare_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("RGB888") << QImage::Format_RGB888;
    QTest::newRow("RGB32") << QImage::Format_RGB32;
    QTest::newRow("ARGB32") << QImage::Format_ARGB32;
}

void MipPyramidTest::eachPixelIsTheMeanOfItsSquare()
{
    QFETCH(QImage::Format, format);
    // An odd size: the last column and row have no partner and are averaged with themselves.
    QImage source(201, 201, QImage::Format_RGB32);
    source.fill(qRgb(90, 90, 90));
    source.setPixel(0, 0, qRgb(0, 0, 0));
    source.setPixel(1, 0, qRgb(10, 20, 30));
    source.setPixel(0, 1, qRgb(1, 2, 3));
    source.setPixel(1, 1, qRgb(255, 255, 255));
    source.setPixel(200, 198, qRgb(200, 100, 50));
    source.setPixel(200, 199, qRgb(100, 0, 0));
    source.setPixel(200, 200, qRgb(7, 9, 11));
    const QImage picture = source.convertToFormat(format);

    MipPyramid pyramid;
    pyramid.build(picture);
    const MipPyramid::Level half = pyramid.levelFor(picture, 0.5);
    QCOMPARE(half.level, 1);
    QCOMPARE(half.image->size(), QSize(101, 101));
    // Mean of the top-left square: red (0+10+1+255)/4 = 66.5 → 67, green 277/4 = 69.25 → 69, blue
    // 288/4 = 72.
    QCOMPARE(half.image->pixel(0, 0), qRgb(67, 69, 72)); // rounded to nearest
    // Column 200 has no partner, so rows 198 and 199 each count twice: ((200+100)/2, (100+0)/2,
    // (50+0)/2) = (150, 50, 25).
    QCOMPARE(half.image->pixel(100, 99), qRgb(150, 50, 25));
    // The corner square holds only pixel (200,200), so it keeps that pixel's colour.
    QCOMPARE(half.image->pixel(100, 100), qRgb(7, 9, 11));
    QCOMPARE(half.image->pixel(50, 50), qRgb(90, 90, 90));
}

void MipPyramidTest::levelForTheDeviceResolution_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<double>("devicePixelsPerPixel");
    QTest::addColumn<int>("level");
    QTest::newRow("two thirds uses the picture") << QImage::Format_RGB888 << 2.0 / 3 << 0;
    QTest::newRow("half") << QImage::Format_RGB888 << 0.5 << 1;
    QTest::newRow("third") << QImage::Format_RGB888 << 1.0 / 3 << 1;
    QTest::newRow("third at ratio 2") << QImage::Format_RGB888 << 2.0 / 3 << 0;
    // The chosen level is the deepest whose scale is still at least the asked one. For example,
    // 173/3000 ≈ 0.058 lies below level 4's 1/16 = 0.0625 but above level 5's 1/32, so level 4 is
    // chosen; likewise 1/3 gives level 1 and 2/3 gives level 0.
    QTest::newRow("fitted") << QImage::Format_RGB888 << 173.0 / 3000 << 4;
    QTest::newRow("smallest at ratio 2") << QImage::Format_RGB888 << 1.0 / 16 << 4;
    // A palette picture has no level 1, so a third falls back to the picture itself; level 2's
    // quarter scale would be below a third.
    QTest::newRow("palette third skips the missing half")
        << QImage::Format_Indexed8 << 1.0 / 3 << 0;
    QTest::newRow("palette quarter") << QImage::Format_Indexed8 << 0.25 << 2;
}

void MipPyramidTest::levelForTheDeviceResolution()
{
    QFETCH(QImage::Format, format);
    QFETCH(double, devicePixelsPerPixel);
    QFETCH(int, level);
    const QImage picture = Pattern(QSize(640, 480), format, false);
    MipPyramid pyramid;
    pyramid.build(picture);
    const MipPyramid::Level chosen = pyramid.levelFor(picture, devicePixelsPerPixel);
    QCOMPARE(chosen.level, level);
    // Each level's width is 640 divided by 2^level, rounded up: level 4 gives (640+15)>>4 = 40.
    QCOMPARE(chosen.image->width(), (640 + (1 << level) - 1) >> level);
}

QTEST_APPLESS_MAIN(MipPyramidTest)
#include "tst_mippyramid.moc"
