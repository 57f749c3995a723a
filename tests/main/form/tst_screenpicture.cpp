#include "picture/view/picturenavigator.h"
#include "picture/view/timage.h"
#include "picture/view/zoomlabel.h"
#include "platform/scrollbox.h"
#include "support/formfixture.h"

#include <QCursor>
#include <QLabel>
#include <QScreen>
#include <QTest>

namespace {

// Every pixel a colour of its own, so a picked colour tells where it came from.
QRgb DesktopColour(int x, int y)
{
    return qRgb(x % 256, y % 256, 16 * (x / 256) + y / 256);
}

void Key(TForm1 &form, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(form.windowHandle(), key, modifiers);
}

} // namespace

class ScreenPictureTest : public QObject {
    Q_OBJECT
private slots:
    void screenshotIsShownLikeAPastedPicture_data();
    void screenshotIsShownLikeAPastedPicture();
};

void ScreenPictureTest::screenshotIsShownLikeAPastedPicture_data()
{
    QTest::addColumn<bool>("overPicture");
    QTest::newRow("pointer over the picture box") << true;
    QTest::newRow("pointer over the board") << false;
}

// The offscreen platform grabs the window that covers the whole screen: it stands in for
// the desktop.
void ScreenPictureTest::screenshotIsShownLikeAPastedPicture()
{
    QFETCH(bool, overPicture);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen->devicePixelRatio() != 1)
        QSKIP("the stand-in desktop is painted in logical pixels");
    QImage pixels(screen->geometry().size(), QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            pixels.setPixel(x, y, DesktopColour(x, y));
    QLabel desktop;
    desktop.setWindowFlags(Qt::FramelessWindowHint);
    desktop.setPixmap(QPixmap::fromImage(pixels));
    desktop.setGeometry(screen->geometry());
    desktop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&desktop));

    FormFixture f;
    TForm1 &form = f.CreateActive();
    form.PickColour(0x1E37D2);
    QCOMPARE(Marke, 2);
    QWidget *viewport = form.ScrollBox1->viewport();
    const QPoint pointer = overPicture ? viewport->mapToGlobal(QPoint(40, 30))
                                       : f.Element(2, 16)->mapToGlobal(QPoint(5, 5));
    QCursor::setPos(pointer);

    Key(form, Qt::Key_B, Qt::ControlModifier);
    QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.value(0)));
    QVERIFY(form.isVisible());
    QVERIFY(GrafikGeladen);
    QCOMPARE(form.Image1->picture().size(), pixels.size());
    QCOMPARE(form.Image1->zoom(), ZoomFactor());
    QCOMPARE(form.Image1->picture().pixel(5, 7), DesktopColour(5, 7));
    QVERIFY2(
        form.Navigator1->label()->text().startsWith(
            QStringLiteral("Bildschirmfoto %1 × %2, ").arg(pixels.width()).arg(pixels.height())),
        qPrintable(form.Navigator1->label()->text()));

    // At 100 % a picture pixel is a point of the picture widget. The screen pixel that lay
    // under the pointer is in view, under the pointer again when it was over the box, so a
    // press there takes exactly that colour.
    const QPoint spot = pointer - screen->geometry().topLeft();
    QVERIFY(viewport->rect().contains(form.Image1->mapTo(viewport, spot)));
    if (overPicture)
        QCOMPARE(form.Image1->mapToGlobal(spot), pointer);
    QTest::mouseClick(form.Image1, Qt::LeftButton, {}, spot);
    QCOMPARE(f.Element(2, 2)->BrushColor(), FromQRgb(DesktopColour(spot.x(), spot.y())));

    // The scheme and its history stayed.
    QVERIFY(f.Filled(1));
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    Key(form, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!f.Filled(1));
}

QTEST_MAIN(ScreenPictureTest)
#include "tst_screenpicture.moc"
