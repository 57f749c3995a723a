/*
 * Drives the zoom and scrolling of the picture view in TForm1 through real wheel and key events.
 * It checks the zoom factor reached, the scroll positions, and that the picture point under the
 * pointer or the box centre stays where it was. Shown opens a form and loads a generated gradient
 * BMP. PictureUnder turns a viewport point into a picture point through Image1's position and the
 * ZoomFactor's num and den. Most tests first call ZoomAndScroll, which lets events run so the
 * scroll bars settle before their values are set. Other slots cover the fit zoom, the colour
 * preview, the marker pen, the zoom label, and that nothing zooms without a fully loaded picture.
 */
#include "picture/view/picturenavigator.h"
#include "picture/view/timage.h"
#include "picture/view/zoomlabel.h"
#include "platform/scrollbox.h"
#include "support/formfixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

// Registers ZoomFactor so it can be a QTest data column.
Q_DECLARE_METATYPE(ZoomFactor)

namespace {

QImage Gradient(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40 + (y / 256) * 7));
    return image;
}

// Keeps the fixture and the source picture together, so tests can look up the colour of any
// picture pixel.
struct Shown {
    FormFixture f;
    QImage picture;

    // Creates an active form, saves the gradient as bild.bmp in the fixture's directory and opens
    // it there.
    TForm1 &Open(QSize size)
    {
        TForm1 &form = f.CreateActive();
        picture = Gradient(size);
        const QString path = f.dir.filePath(QStringLiteral("bild.bmp"));
        picture.save(path, "BMP");
        form.OpenPictureFile(path);
        return form;
    }
};

void Wheel(TForm1 &form, QPointF at, int angle, Qt::KeyboardModifiers modifiers,
           bool sideways = false)
{
    QWidget *viewport = form.ScrollBox1->viewport();
    // A sideways wheel carries the angle in x, a normal one in y.
    const QPoint delta = sideways ? QPoint(angle, 0) : QPoint(0, angle);
    // The pixel delta is empty, so only the angle delta counts, 120 per notch; the position is in
    // viewport coordinates.
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), delta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

// Scroll bars come and go a moment after the picture's size changes; the test starts
// from a settled box, as a person would.
void ZoomAndScroll(TForm1 &form, ZoomFactor zoom, QPoint scrolled)
{
    form.Image1->setZoom(zoom);
    // Lets the scroll bars appear for the new size before their values are set.
    QApplication::processEvents();
    form.ScrollBox1->horizontalScrollBar()->setValue(scrolled.x());
    form.ScrollBox1->verticalScrollBar()->setValue(scrolled.y());
    // Image1 sits at minus the scroll offset; this fails when the range is too small for the
    // requested scroll.
    QCOMPARE(-form.Image1->pos(), scrolled);
}

// The picture point under a place of the box's viewport.
QPointF PictureUnder(const TForm1 &form, QPointF at)
{
    const ZoomFactor zoom = form.Image1->zoom();
    // Subtracts Image1's offset and divides by num/den: at 2/1 with Image1 at (-100, -50), the
    // point (80, 60) gives (90, 55).
    return (at - QPointF(form.Image1->pos())) * zoom.den / zoom.num;
}

QString Text(ZoomFactor z)
{
    return QStringLiteral("%1/%2").arg(z.num).arg(z.den);
}

// Empty when a zoom to `zoom` left the picture point `before` under the same spot, within
// the half view pixel that whole scroll positions allow; otherwise where it went.
QString Moved(QPointF before, QPointF after, ZoomFactor zoom)
{
    // Half a view pixel in picture units: 0.25 at 2/1, 1.5 at 1/3; the epsilon absorbs
    // floating-point error.
    const double tolerance = 0.5 * zoom.den / zoom.num + 1e-9;
    if (qAbs(after.x() - before.x()) <= tolerance && qAbs(after.y() - before.y()) <= tolerance)
        return {};
    return QStringLiteral("%1,%2 moved to %3,%4")
        .arg(before.x())
        .arg(before.y())
        .arg(after.x())
        .arg(after.y());
}

} // namespace

class PictureNavigatorTest : public QObject {
    Q_OBJECT
private slots:
    void ctrlWheelZoomsAboutPointer_data();
    void ctrlWheelZoomsAboutPointer();
    void ctrlWheelFromFitKeepsPoint_data();
    void ctrlWheelFromFitKeepsPoint();
    void keysZoomAboutBoxCentre_data();
    void keysZoomAboutBoxCentre();
    void fitShowsWholePicture_data();
    void fitShowsWholePicture();
    void previewFollowsPixelUnderStillPointer();
    void keysStillTurnMarkerDotted();
    void nothingZoomsBeforeAPicture();
    void nothingZoomsWhileAPictureLoads();
    void shiftWheelScrollsSideways();
    void plainWheelKeepsVerticalStep();
    void labelShowsFactorAndLetsPressesThrough();
    void newPictureOpensAtActualSize();
};

void PictureNavigatorTest::ctrlWheelZoomsAboutPointer_data()
{
    QTest::addColumn<ZoomFactor>("start");
    QTest::addColumn<QPoint>("scrolled");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<ZoomFactor>("expected");
    // The rows walk the zoom ladder: 1 to 2 to 3, 4 back to 3, 1 down to 2/3, 1/2 down to 1/3, and
    // 32 has no step beyond it.
    QTest::newRow("one step in") << ZoomFactor{1, 1} << QPoint(100, 50) << 120 << QPointF(80, 60)
                                 << ZoomFactor{2, 1};
    QTest::newRow("two steps in one event")
        << ZoomFactor{1, 1} << QPoint(300, 200) << 240 << QPointF(200, 150) << ZoomFactor{3, 1};
    QTest::newRow("out from 400 %")
        << ZoomFactor{4, 1} << QPoint(1000, 900) << -120 << QPointF(30, 250) << ZoomFactor{3, 1};
    QTest::newRow("out below 100 %")
        << ZoomFactor{1, 1} << QPoint(600, 400) << -120 << QPointF(170, 170) << ZoomFactor{2, 3};
    QTest::newRow("out to a third")
        << ZoomFactor{1, 2} << QPoint(150, 100) << -120 << QPointF(100, 100) << ZoomFactor{1, 3};
    QTest::newRow("in at the largest stays")
        << ZoomFactor{32, 1} << QPoint(20000, 9000) << 120 << QPointF(10, 10) << ZoomFactor{32, 1};
}

void PictureNavigatorTest::ctrlWheelZoomsAboutPointer()
{
    QFETCH(ZoomFactor, start);
    QFETCH(QPoint, scrolled);
    QFETCH(int, angle);
    QFETCH(QPointF, at);
    QFETCH(ZoomFactor, expected);
    Shown s;
    TForm1 &form = s.Open(QSize(1500, 1200));
    ZoomAndScroll(form, start, scrolled);
    const QPointF before = PictureUnder(form, at);

    // High-resolution wheels send parts of a step; they add up.
    Wheel(form, at, angle / 2, Qt::ControlModifier);
    // angle - angle / 2 keeps the total exact even for an odd angle.
    Wheel(form, at, angle - angle / 2, Qt::ControlModifier);
    QCOMPARE(Text(form.Image1->zoom()), Text(expected));
    const QPointF after = PictureUnder(form, at);
    // The tolerance is that of the zoom reached.
    const QString moved = Moved(before, after, expected);
    QVERIFY2(moved.isEmpty(), qPrintable(moved));
}

void PictureNavigatorTest::ctrlWheelFromFitKeepsPoint_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPointF>("at");
    QTest::newRow("landscape in a wide window")
        << QSize(1100, 600) << QSize(2000, 1500) << QPointF(500, 250);
    QTest::newRow("landscape, low in the box")
        << QSize(1100, 600) << QSize(2000, 1500) << QPointF(500, 450);
    QTest::newRow("portrait in a wide window")
        << QSize(1100, 600) << QSize(1500, 2000) << QPointF(300, 400);
    QTest::newRow("panorama in a tall window")
        << QSize(600, 900) << QSize(3000, 750) << QPointF(250, 100);
    QTest::newRow("near the top-left") << QSize(1100, 600) << QSize(2000, 1500) << QPointF(20, 15);
}

void PictureNavigatorTest::ctrlWheelFromFitKeepsPoint()
{
    QFETCH(QSize, window);
    QFETCH(QSize, size);
    QFETCH(QPointF, at);
    Shown s;
    TForm1 &form = s.Open(size);
    form.resize(window);
    // Lets the resize take effect before Ctrl+0 fits the picture to it.
    QApplication::processEvents();
    QTest::keyClick(form.windowHandle(), Qt::Key_0, Qt::ControlModifier);
    QApplication::processEvents();

    // Every step in, then every step out again, from fit: partly scrollable, scrollable one
    // way only, both ways. The point first under the pointer stays there wherever the scroll
    // range lets it, and comes back there as soon as the range allows after it did not.
    const QPointF before = PictureUnder(form, at);
    // Eight notches in, then eight out.
    const QList<int> steps = QList<int>(8, 120) + QList<int>(8, -120);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        Wheel(form, at, steps[i], Qt::ControlModifier);
        const ZoomFactor zoom = form.Image1->zoom();
        const QPointF after = PictureUnder(form, at);
        const QScrollBar *bars[2] = {form.ScrollBox1->horizontalScrollBar(),
                                     form.ScrollBox1->verticalScrollBar()};
        const double tolerance = 0.5 * zoom.den / zoom.num + 1e-9;
        const double moved[2] = {after.x() - before.x(), after.y() - before.y()};
        for (int axis = 0; axis < 2; ++axis) {
            if (qAbs(moved[axis]) <= tolerance)
                continue;
            // Only the end of the range may hold the view back, and only toward that end.
            const int value = bars[axis]->value();
            // When a bar is clamped at its minimum, the scroll ends up larger than wanted, so the
            // point found lies further along (moved > 0); at the maximum the reverse.
            const bool heldAtStart = value == bars[axis]->minimum() && moved[axis] > 0;
            const bool heldAtEnd = value == bars[axis]->maximum() && moved[axis] < 0;
            QVERIFY2(heldAtStart || heldAtEnd,
                     qPrintable(QStringLiteral("step %1 to %2: %3 (scroll %4 of %5..%6)")
                                    .arg(i + 1)
                                    .arg(Text(zoom), Moved(before, after, zoom))
                                    .arg(value)
                                    .arg(bars[axis]->minimum())
                                    .arg(bars[axis]->maximum())));
        }
    }
}

void PictureNavigatorTest::keysZoomAboutBoxCentre_data()
{
    QTest::addColumn<ZoomFactor>("start");
    QTest::addColumn<QPoint>("scrolled");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<ZoomFactor>("expected");
    QTest::newRow("Ctrl+Plus") << ZoomFactor{1, 1} << QPoint(400, 300) << int(Qt::Key_Plus)
                               << Qt::KeyboardModifiers(Qt::ControlModifier) << ZoomFactor{2, 1};
    QTest::newRow("Ctrl+Plus on the keypad")
        << ZoomFactor{2, 1} << QPoint(400, 300) << int(Qt::Key_Plus)
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier) << ZoomFactor{3, 1};
    QTest::newRow("Ctrl+= unshifted plus")
        << ZoomFactor{1, 1} << QPoint(400, 300) << int(Qt::Key_Equal)
        << Qt::KeyboardModifiers(Qt::ControlModifier) << ZoomFactor{2, 1};
    QTest::newRow("Ctrl+Minus") << ZoomFactor{1, 1} << QPoint(400, 300) << int(Qt::Key_Minus)
                                << Qt::KeyboardModifiers(Qt::ControlModifier) << ZoomFactor{2, 3};
    QTest::newRow("Ctrl+1 back to 100 %")
        << ZoomFactor{6, 1} << QPoint(3000, 2400) << int(Qt::Key_1)
        << Qt::KeyboardModifiers(Qt::ControlModifier) << ZoomFactor{1, 1};
    QTest::newRow("Plus alone is no zoom")
        << ZoomFactor{1, 1} << QPoint(400, 300) << int(Qt::Key_Plus) << Qt::KeyboardModifiers()
        << ZoomFactor{1, 1};
    QTest::newRow("Ctrl+Alt+Minus is no zoom")
        << ZoomFactor{1, 1} << QPoint(400, 300) << int(Qt::Key_Minus)
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << ZoomFactor{1, 1};
}

void PictureNavigatorTest::keysZoomAboutBoxCentre()
{
    QFETCH(ZoomFactor, start);
    QFETCH(QPoint, scrolled);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(ZoomFactor, expected);
    Shown s;
    TForm1 &form = s.Open(QSize(1500, 1200));
    ZoomAndScroll(form, start, scrolled);
    // Centre of the viewport, in viewport coordinates.
    const QPointF centre = QRectF(form.ScrollBox1->viewport()->rect()).center();
    const QPointF before = PictureUnder(form, centre);

    // Sent to the window, so the form's own key handling receives it.
    QTest::keyClick(form.windowHandle(), Qt::Key(key), modifiers);
    QCOMPARE(Text(form.Image1->zoom()), Text(expected));
    const QPointF after = PictureUnder(form, centre);
    const QString moved = Moved(before, after, expected);
    QVERIFY2(moved.isEmpty(), qPrintable(moved));
}

void PictureNavigatorTest::fitShowsWholePicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<ZoomFactor>("start");
    // A large photo shrinks from 4/1, a tall one fits by height, and a 40 x 30 picture is enlarged
    // beyond 100 %.
    QTest::newRow("photo") << QSize(3000, 2000) << ZoomFactor{4, 1};
    QTest::newRow("tall") << QSize(300, 2400) << ZoomFactor{1, 1};
    QTest::newRow("small enlarges") << QSize(40, 30) << ZoomFactor{1, 1};
}

void PictureNavigatorTest::fitShowsWholePicture()
{
    QFETCH(QSize, size);
    QFETCH(ZoomFactor, start);
    Shown s;
    TForm1 &form = s.Open(size);
    form.Image1->setZoom(start);

    QTest::keyClick(form.windowHandle(), Qt::Key_0, Qt::ControlModifier);
    const QSize view = form.ScrollBox1->viewport()->size();
    const QSize shown = form.Image1->size();
    QVERIFY2(shown.width() <= view.width() && shown.height() <= view.height(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(view.width())
                            .arg(view.height())));
    // A fitted picture needs no scroll bars and sits at the origin.
    QVERIFY(!form.ScrollBox1->horizontalScrollBar()->isVisible());
    QVERIFY(!form.ScrollBox1->verticalScrollBar()->isVisible());
    QCOMPARE(form.Image1->pos(), QPoint(0, 0));
    // As large as fits: one more rung would not.
    const QSize larger = ViewTransform(ZoomStepIn(form.Image1->zoom())).viewSize(size);
    QVERIFY(larger.width() > view.width() || larger.height() > view.height());
}

void PictureNavigatorTest::previewFollowsPixelUnderStillPointer()
{
    Shown s;
    TForm1 &form = s.Open(QSize(1500, 1200));
    // At 1/1 scrolled to (200, 100), the viewport point (40, 30) lies over picture pixel (240,
    // 130).
    ZoomAndScroll(form, ZoomFactor{1, 1}, QPoint(200, 100));
    QWidget *viewport = form.ScrollBox1->viewport();
    const QPoint pointer(40, 30); // far from the box's centre
    QTest::mouseMove(form.Image1, form.Image1->mapFrom(viewport, pointer));
    // Waits until the hover is registered before reading the preview.
    QTRY_VERIFY(form.Image1->underMouse());
    // Element(2, 17)'s brush colour must equal the pixel under the pointer.
    QCOMPARE(ToQColor(s.f.Element(2, 17)->BrushColor()).rgb(), s.picture.pixel(240, 130));

    // Ctrl+Plus enlarges about the centre, so another pixel slides under the pointer.
    QTest::keyClick(form.windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
    const QPointF point = PictureUnder(form, pointer);
    // Floor turns the picture point into the index of the pixel containing it.
    const QPoint under(int(std::floor(point.x())), int(std::floor(point.y())));
    QVERIFY(under != QPoint(240, 130));
    QCOMPARE(ToQColor(s.f.Element(2, 17)->BrushColor()).rgb(), s.picture.pixel(under));
}

void PictureNavigatorTest::keysStillTurnMarkerDotted()
{
    Shown s;
    TForm1 &form = s.Open(QSize(200, 200));
    form.Image1MouseDown(5, 5);
    form.FarbschemaClick(s.f.Element(2, 1));
    // After the press on the picture and the click on Element(2, 1) the marker pen is solid; a
    // keyboard zoom must still turn it to psDot.
    QCOMPARE(form.Shape1->Pen().Style, psSolid);
    QTest::keyClick(form.windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(Text(form.Image1->zoom()), Text(ZoomFactor{2, 1}));
    QCOMPARE(form.Shape1->Pen().Style, psDot);
}

void PictureNavigatorTest::nothingZoomsBeforeAPicture()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    QTest::keyClick(form.windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
    Wheel(form, QPointF(20, 20), 120, Qt::ControlModifier);
    // Ctrl+Plus and Ctrl+wheel leave Image1 at 121 x 77, and the zoom label stays hidden.
    QCOMPARE(form.Image1->size(), QSize(121, 77));
    QVERIFY(form.Navigator1->label()->isHidden());
}

// The rows of a picture still loading show at 100 % until it is all there; the old picture's
// zoom steps do not fit it, and the notice would name a zoom that is not shown.
void PictureNavigatorTest::nothingZoomsWhileAPictureLoads()
{
    Shown s;
    TForm1 &form = s.Open(QSize(300, 200));
    // Shows the rows of a 900 x 700 picture over the open 300 x 200 one; the key, the wheel and
    // Ctrl+0 that follow must all be ignored.
    form.Image1->ShowFirstRows(Gradient(QSize(900, 700)));
    QApplication::processEvents();
    QTest::keyClick(form.windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
    Wheel(form, QPointF(20, 20), 120, Qt::ControlModifier);
    QTest::keyClick(form.windowHandle(), Qt::Key_0, Qt::ControlModifier);
    // The zoom stays default-constructed and the size stays at the partial picture's 900 x 700.
    QCOMPARE(form.Image1->zoom(), ZoomFactor{});
    QCOMPARE(form.Image1->size(), QSize(900, 700));
    QVERIFY(form.Navigator1->label()->isHidden());
    form.Image1->DropFirstRows();
    // Dropping the rows brings back the old picture at its own size.
    QCOMPARE(form.Image1->size(), QSize(300, 200));
}

void PictureNavigatorTest::shiftWheelScrollsSideways()
{
    Shown s;
    TForm1 &form = s.Open(QSize(1500, 1200));
    QScrollBar *across = form.ScrollBox1->horizontalScrollBar();
    QScrollBar *down = form.ScrollBox1->verticalScrollBar();
    down->setValue(40);

    Wheel(form, QPointF(50, 50), -120, Qt::ShiftModifier);
    // One notch down with Shift scrolls 15 right; two more give 45; a sideways notch up goes back
    // 15 to 30; five notches up clamp at 0, while the vertical bar stays at 40 and the zoom at
    // 1/1.
    QCOMPARE(across->value(), 15);
    Wheel(form, QPointF(50, 50), -240, Qt::ShiftModifier);
    QCOMPARE(across->value(), 45);
    // Some platforms deliver Shift+wheel as a sideways wheel already.
    Wheel(form, QPointF(50, 50), 120, Qt::ShiftModifier, true);
    QCOMPARE(across->value(), 30);
    Wheel(form, QPointF(50, 50), 120 * 5, Qt::ShiftModifier);
    QCOMPARE(across->value(), 0);
    QCOMPARE(down->value(), 40);
    QCOMPARE(Text(form.Image1->zoom()), Text(ZoomFactor{1, 1}));
}

void PictureNavigatorTest::plainWheelKeepsVerticalStep()
{
    Shown s;
    TForm1 &form = s.Open(QSize(1500, 1200));
    form.Image1->setZoom(ZoomFactor{3, 1});
    Wheel(form, QPointF(50, 50), -120, Qt::NoModifier);
    // At 3/1 one plain notch still scrolls 15, the same step Shift+wheel takes at 1/1.
    QCOMPARE(form.ScrollBox1->verticalScrollBar()->value(), 15);
    QCOMPARE(form.ScrollBox1->horizontalScrollBar()->value(), 0);
    QCOMPARE(Text(form.Image1->zoom()), Text(ZoomFactor{3, 1}));
    // Half a step with Ctrl and half without make no step of either kind.
    Wheel(form, QPointF(50, 50), -60, Qt::ControlModifier);
    Wheel(form, QPointF(50, 50), -60, Qt::NoModifier);
    QCOMPARE(form.ScrollBox1->verticalScrollBar()->value(), 15);
    QCOMPARE(Text(form.Image1->zoom()), Text(ZoomFactor{3, 1}));
}

void PictureNavigatorTest::labelShowsFactorAndLetsPressesThrough()
{
    Shown s;
    TForm1 &form = s.Open(QSize(1500, 1200));
    ZoomLabel *label = form.Navigator1->label();
    QVERIFY(label->isHidden());

    QTest::keyClick(form.windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
    // Two steps out from 1/1 (to 2/3, then 1/2) show the label with "50 %", inside the viewport.
    QTest::keyClick(form.windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("50 %"));
    QVERIFY(form.ScrollBox1->viewport()->rect().contains(label->geometry()));

    // The pointer over the label shows and picks the picture pixel beneath it.
    QWidget *viewport = form.ScrollBox1->viewport();
    const QPoint onLabel = label->geometry().center();
    // Image1, not the label, is the child at the label's centre, so presses there reach the
    // picture.
    QCOMPARE(viewport->childAt(onLabel), form.Image1);
    const QPoint inImage = form.Image1->mapFrom(viewport, onLabel);
    // The picture pixel under that point, found with the zoom's own transform.
    const QPoint pixel = ViewTransform(form.Image1->zoom()).pixelAt(QPointF(inImage));
    QTest::mouseMove(form.Image1, inImage);
    QCOMPARE(ToQColor(s.f.Element(2, 17)->BrushColor()).rgb(), s.picture.pixel(pixel));
    // A click picks that pixel's colour into Element(2, 1).
    QTest::mouseClick(form.Image1, Qt::LeftButton, {}, inImage);
    QCOMPARE(ToQColor(s.f.Element(2, 1)->BrushColor()).rgb(), s.picture.pixel(pixel));

    // The label hides on its own within ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(label->isHidden(), 10000);
}

void PictureNavigatorTest::newPictureOpensAtActualSize()
{
    Shown s;
    TForm1 &form = s.Open(QSize(300, 200));
    QTest::keyClick(form.windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
    // One step in doubles 300 x 200 to 600 x 400; the next picture must open at 1/1 at its own
    // size.
    QCOMPARE(form.Image1->size(), QSize(600, 400));

    const QString other = s.f.dir.filePath(QStringLiteral("zwei.bmp"));
    Gradient(QSize(250, 120)).save(other, "BMP");
    form.OpenPictureFile(other);
    QCOMPARE(Text(form.Image1->zoom()), Text(ZoomFactor{1, 1}));
    QCOMPARE(form.Image1->size(), QSize(250, 120));
}

// A full QApplication, since the tests show widgets and send them input.
QTEST_MAIN(PictureNavigatorTest)
#include "tst_picturenavigator.moc"
