#include "picture/view/timage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

Q_DECLARE_METATYPE(ZoomFactor)

namespace {

const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kDark = qRgb(0, 0, 0);
const QRgb kLight = qRgb(255, 255, 255);

AreaSampler SamplerOfSize(int size)
{
    AreaSampler sampler;
    while (sampler.Size() < size)
        sampler.StepUp();
    return sampler;
}

void MoveTo(TImage &image, QPointF at)
{
    QMouseEvent move(QEvent::MouseMove, at, image.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&image, &move);
}

// What one row (or column) of device pixels shows, as a string of letters: g grey,
// d dark, l light, ? anything else; so a failure shows the whole run at once.
QString Run(const QImage &shown, int line, bool row)
{
    QString letters;
    const int length = row ? shown.width() : shown.height();
    for (int i = 0; i < length; ++i) {
        const QRgb c = (row ? shown.pixel(i, line) : shown.pixel(line, i)) | 0xff000000;
        letters += c == kGrey    ? QLatin1Char('g')
                   : c == kDark  ? QLatin1Char('d')
                   : c == kLight ? QLatin1Char('l')
                                 : QLatin1Char('?');
    }
    return letters;
}

// The expected run: grey, with the area [first, end) of device pixels ringed by `ring`
// device pixels of dark and then of light, cut off at the ends of the view.
QString Expected(int length, int first, int end, int ring)
{
    QString letters(length, QLatin1Char('g'));
    for (int i = 0; i < ring; ++i) {
        for (const int at : {first - 1 - i, end + i})
            if (at >= 0 && at < length)
                letters[at] = QLatin1Char('d');
        for (const int at : {first - 1 - ring - i, end + ring + i})
            if (at >= 0 && at < length)
                letters[at] = QLatin1Char('l');
    }
    return letters;
}

} // namespace

// Run once as it is and once with QT_SCALE_FACTOR=2, where the rings must still fall on
// whole device pixels.
class SampleOutlineTest : public QObject {
    Q_OBJECT
private slots:
    void outlineHugsTheArea_data();
    void outlineHugsTheArea();
    void noOutlineForOnePixelOrAfterLeaving();
};

void SampleOutlineTest::outlineHugsTheArea_data()
{
    QTest::addColumn<ZoomFactor>("zoom");
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QRect>("area"); // the clipped area, in picture pixels

    QTest::newRow("100 %, 5x5") << ZoomFactor{1, 1} << 5 << QPoint(10, 8) << QRect(8, 6, 5, 5);
    QTest::newRow("200 %, 3x3") << ZoomFactor{2, 1} << 3 << QPoint(10, 8) << QRect(9, 7, 3, 3);
    QTest::newRow("300 %, 9x9") << ZoomFactor{3, 1} << 9 << QPoint(12, 9) << QRect(8, 5, 9, 9);
    QTest::newRow("800 %, 3x3") << ZoomFactor{8, 1} << 3 << QPoint(5, 4) << QRect(4, 3, 3, 3);
    QTest::newRow("top-left corner, clipped")
        << ZoomFactor{2, 1} << 5 << QPoint(0, 0) << QRect(0, 0, 3, 3);
    QTest::newRow("bottom-right corner, clipped")
        << ZoomFactor{1, 1} << 9 << QPoint(39, 29) << QRect(35, 25, 5, 5);
}

void SampleOutlineTest::outlineHugsTheArea()
{
    QFETCH(ZoomFactor, zoom);
    QFETCH(int, size);
    QFETCH(QPoint, pixel);
    QFETCH(QRect, area);

    TImage image;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(kGrey);
    image.setPicture(picture);
    image.setZoom(zoom);
    image.show();
    QVERIFY(QTest::qWaitForWindowExposed(&image));
    const int ratio = qRound(image.devicePixelRatioF());
    if (qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2)
        QCOMPARE(ratio, 2);
    image.setSampler(SamplerOfSize(size));
    // The middle of the pixel's square on the view.
    MoveTo(image, (QPointF(pixel) + QPointF(0.5, 0.5)) * zoom.num / zoom.den);

    const QImage shown = image.grab().toImage();
    const int scale = zoom.num * ratio / zoom.den; // device pixels per picture pixel
    const int middleX = (pixel.x() * 2 + 1) * scale / 2;
    const int middleY = (pixel.y() * 2 + 1) * scale / 2;
    QCOMPARE(Run(shown, middleY, true),
             Expected(shown.width(), area.left() * scale, (area.right() + 1) * scale, ratio));
    QCOMPARE(Run(shown, middleX, false),
             Expected(shown.height(), area.top() * scale, (area.bottom() + 1) * scale, ratio));
}

void SampleOutlineTest::noOutlineForOnePixelOrAfterLeaving()
{
    TImage image;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(kGrey);
    image.setPicture(picture);
    image.show();
    QVERIFY(QTest::qWaitForWindowExposed(&image));
    QImage allGrey(image.grab().toImage().size(), QImage::Format_RGB32);
    allGrey.setDevicePixelRatio(image.devicePixelRatioF());
    allGrey.fill(kGrey);
    const auto shown = [&image] {
        return image.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };

    MoveTo(image, QPointF(20.5, 15.5));
    QCOMPARE(shown(), allGrey);
    image.setSampler(SamplerOfSize(9));
    QVERIFY(shown() != allGrey);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&image, &leave);
    QCOMPARE(shown(), allGrey);
}

QTEST_MAIN(SampleOutlineTest)
#include "tst_sampleoutline.moc"
