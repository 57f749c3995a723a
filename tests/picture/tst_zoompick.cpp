/*
 * Opens a 64x48 picture whose pixels all differ in colour in the main form, sets a zoom, and sends
 * mouse events to the image view at a point given in zoomed coordinates. It checks that the colour
 * shown on hover and the colour picked on click both belong to the source pixel under that point.
 * For enlarged zooms it also checks that the device pixel drawn there has that pixel's exact
 * colour. The rows cover first and last pixels, points between pixels and on borders, at zooms
 * from 1/32 to 32/1.
 */
#include "picture/view/timage.h"
#include "platform/scrollbox.h"
#include "support/formfixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

Q_DECLARE_METATYPE(ZoomFactor)

namespace {

// Every pixel its own colour, so a colour names the pixel it came from.
QImage UniquePixels()
{
    QImage image(64, 48, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, 255 - x * 2));
    return image;
}

void SendMouse(QWidget *widget, QEvent::Type type, QPointF at)
{
    // A move carries no button. A press reports the left button both as the cause and as held,
    // while a release reports it as the cause with none held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QString Where(QRgb colour)
{
    // Names the pixel coordinates instead of raw colours, so a mismatch in a failure message reads
    // as two pixel positions.
    return QStringLiteral("pixel %1,%2").arg(qRed(colour) / 4).arg(qGreen(colour) / 5);
}

} // namespace

// Run once as it is and once with QT_SCALE_FACTOR=2, where half a logical pixel is a
// whole device pixel.
class ZoomPickTest : public QObject {
    Q_OBJECT
private slots:
    void pickedAndShownPixelIsTheSourcePixel_data();
    void pickedAndShownPixelIsTheSourcePixel();
};

void ZoomPickTest::pickedAndShownPixelIsTheSourcePixel_data()
{
    QTest::addColumn<ZoomFactor>("zoom");
    QTest::addColumn<QPointF>("at"); // on the zoomed view
    QTest::addColumn<QPoint>("pixel");

    QTest::newRow("100 % first") << ZoomFactor{1, 1} << QPointF(0, 0) << QPoint(0, 0);
    // The expected pixel is the floor of the view point divided by the zoom; 63.5/1 gives 63.
    QTest::newRow("100 % last, between pixels")
        << ZoomFactor{1, 1} << QPointF(63.5, 47.5) << QPoint(63, 47);
    // 5.5/2 = 2.75 and 3.5/2 = 1.75 give pixel 2,1. On the border at 6,4, the point belongs to the
    // pixel that starts there, 3,2.
    QTest::newRow("200 % between") << ZoomFactor{2, 1} << QPointF(5.5, 3.5) << QPoint(2, 1);
    QTest::newRow("200 % on a border") << ZoomFactor{2, 1} << QPointF(6, 4) << QPoint(3, 2);
    QTest::newRow("300 % just before a border")
        << ZoomFactor{3, 1} << QPointF(8.5, 5.5) << QPoint(2, 1);
    QTest::newRow("300 % last column and row")
        << ZoomFactor{3, 1} << QPointF(191.5, 143.5) << QPoint(63, 47);
    QTest::newRow("1200 %") << ZoomFactor{12, 1} << QPointF(143.5, 12) << QPoint(11, 1);
    QTest::newRow("3200 % inside") << ZoomFactor{32, 1} << QPointF(100.5, 64) << QPoint(3, 2);
    QTest::newRow("3200 % last") << ZoomFactor{32, 1} << QPointF(2047.5, 1535.5) << QPoint(63, 47);
    // At 2/3, 10.5*3/2 = 15.75 and 7*3/2 = 10.5, giving pixel 15,10.
    QTest::newRow("67 % between") << ZoomFactor{2, 3} << QPointF(10.5, 7) << QPoint(15, 10);
    QTest::newRow("67 % last") << ZoomFactor{2, 3} << QPointF(42.5, 31.5) << QPoint(63, 47);
    // 21.5*3 = 64.5 lies past the 64 columns, inside the last view square that only partly covers
    // source pixels, and must still pick column 63.
    QTest::newRow("33 % last, square cut short")
        << ZoomFactor{1, 3} << QPointF(21.5, 15.9) << QPoint(63, 47);
    QTest::newRow("12.5 % between") << ZoomFactor{1, 8} << QPointF(3.5, 2.25) << QPoint(28, 18);
    // 1.5*32 = 48 and 0.5*32 = 16.
    QTest::newRow("3.1 % inside") << ZoomFactor{1, 32} << QPointF(1.5, 0.5) << QPoint(48, 16);
    QTest::newRow("3.1 % last") << ZoomFactor{1, 32} << QPointF(1.99, 1.49) << QPoint(63, 47);
}

void ZoomPickTest::pickedAndShownPixelIsTheSourcePixel()
{
    QFETCH(ZoomFactor, zoom);
    QFETCH(QPointF, at);
    QFETCH(QPoint, pixel);

    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // When QT_SCALE_FACTOR is 2, the ratio must really be 2, or the device-pixel check below would
    // not test half pixels.
    const qreal ratio = form.Image1->devicePixelRatioF();
    if (qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2)
        QCOMPARE(ratio, 2.0);
    const QImage source = UniquePixels();
    const QString path = f.dir.filePath(QStringLiteral("pixels.bmp"));
    QVERIFY(source.save(path, "BMP"));
    form.OpenPictureFile(path);
    form.Image1->setZoom(zoom);
    // Moves count only where the picture can be seen.
    QApplication::processEvents();
    // Scrolls the point into the viewport so the events sent below land on a visible part of the
    // picture.
    form.ScrollBox1->ensureVisible(int(at.x()), int(at.y()));
    const QRgb want = source.pixel(pixel);

    SendMouse(form.Image1, QEvent::MouseMove, at);
    QCOMPARE(Where(ToQColor(f.Element(2, 17)->BrushColor()).rgb()), Where(want));
    SendMouse(form.Image1, QEvent::MouseButtonPress, at);
    SendMouse(form.Image1, QEvent::MouseButtonRelease, at);
    QCOMPARE(Where(ToQColor(f.Element(2, 1)->BrushColor()).rgb()), Where(want));
    // Where recovers only x and y from red and green, so this full comparison also catches a
    // difference in blue or an off-by-one colour.
    QCOMPARE(ToQColor(f.Element(2, 1)->BrushColor()).rgb(), want);

    // Enlarged, the device pixel under the hot spot shows that same pixel, unblended.
    if (zoom < ZoomFactor{})
        return;
    // Grabs a 3x3 logical patch starting one pixel up and left of the point, clamped at the view's
    // edge. The point's device pixel inside it is (at - corner) * ratio, floored. For example, at
    // 5.5,3.5 the corner is 4,2 and the device pixel is 1,1 at ratio 1 or 3,3 at ratio 2.
    const QPoint corner(std::max(0, int(std::floor(at.x())) - 1),
                        std::max(0, int(std::floor(at.y())) - 1));
    const QImage shown = form.Image1->grab(QRect(corner, QSize(3, 3))).toImage();
    const QPoint device(int(std::floor((at.x() - corner.x()) * ratio)),
                        int(std::floor((at.y() - corner.y()) * ratio)));
    QCOMPARE(Where(shown.pixel(device)), Where(want));
    // The OR sets the grabbed pixel's alpha byte to opaque, so only its colour is compared with
    // the source.
    QCOMPARE(shown.pixel(device) | 0xff000000, want);
}

QTEST_MAIN(ZoomPickTest)
#include "tst_zoompick.moc"
