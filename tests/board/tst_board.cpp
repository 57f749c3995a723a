/*
 * Tests the colour board of TForm1 built by a FormFixture: the element geometry, picking colours
 * from the picture into slots 1 to 16, the preview in element 17, and selecting, deleting and
 * compacting slots. Elements are fetched by layer and number, the rows naming layer 1 the frame, 2
 * the face that shows the colour and 3 the cover. Tests drive the form either by calling its
 * handlers directly or by synthesized mouse and key events on a shown window. Marke and
 * GrafikGeladen are globals the form reads and changes, so tests set them before acting and check
 * Marke afterwards.
 */
#include "board/shading.h"
#include "picture/view/timage.h"
#include "platform/scrollbox.h"
#include "support/formfixture.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {

// Every pixel has the same colour, so a pick anywhere inside the picture yields that colour
// whatever coordinates are pressed.
QImage Picture(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Fills the given slots with distinct colours through real picks.
void FillSlots(TForm1 &form, const QList<int> &numbers)
{
    for (int slot : numbers) {
        // Marke is set first so each pick lands in the given slot; for slot 3 the picture is
        // qRgb(30, 3, 252), the same as SlotColour(3).
        Marke = slot;
        form.Image1->setPicture(Picture(QSize(4, 4), qRgb(slot * 10, slot, 255 - slot)));
        // GrafikGeladen is not set here, yet the picks still read the colour from the picture,
        // which compact relies on.
        form.Image1MouseDown(1, 1);
    }
}

// The colour FillSlots puts into a slot, used to find where a slot's colour went after compacting.
TColor SlotColour(int slot)
{
    return RGBToColor(slot * 10, slot, 255 - slot);
}

} // namespace

class BoardTest : public QObject {
    Q_OBJECT
private slots:
    void elementsAsBuilt_data();
    void elementsAsBuilt();
    void namesStopAt17();
    void allSlotsEmptyAtStart();
    void pickBeforeLoadTakesWhite();
    void pickBeforeLoadShowsWhiteAtOnce();
    void dragOffPictureKeepsPreview_data();
    void dragOffPictureKeepsPreview();
    void moveUpdatesPreviewOnlyWhenLoaded();
    void pickFillsSlotAndAdvances();
    void markWrapsAfterSixteen();
    void pressOnFilledSlotSelects_data();
    void pressOnFilledSlotSelects();
    void pressOnEmptySlotDoesNothing();
    void markerFollowsFrameAfterResize();
    void deleteKey_data();
    void deleteKey();
    void compact_data();
    void compact();
};

// Frames are 56 px squares on a 60 px grid of four columns from (360, 150), so frame 5 starts the
// second row at y 210 and frame 16 sits at (540, 330). Faces sit 3 px inside their frame at 51 px,
// covers start 2 px outside at 61 px; face 10 is row 3, column 2: (360 + 60 + 3, 150 + 120 + 3) =
// (423, 273). Number 17 is the preview above the grid.
void BoardTest::elementsAsBuilt_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("number");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("frame 1") << 1 << 1 << QRect(360, 150, 56, 56);
    QTest::newRow("frame 4") << 1 << 4 << QRect(540, 150, 56, 56);
    QTest::newRow("frame 5") << 1 << 5 << QRect(360, 210, 56, 56);
    QTest::newRow("frame 16") << 1 << 16 << QRect(540, 330, 56, 56);
    QTest::newRow("preview frame") << 1 << 17 << QRect(360, 44, 236, 80);
    QTest::newRow("face 1") << 2 << 1 << QRect(363, 153, 51, 51);
    QTest::newRow("face 10") << 2 << 10 << QRect(423, 273, 51, 51);
    QTest::newRow("preview face") << 2 << 17 << QRect(363, 47, 231, 75);
    QTest::newRow("cover 1") << 3 << 1 << QRect(358, 148, 61, 61);
    QTest::newRow("cover 16") << 3 << 16 << QRect(538, 328, 61, 61);
    QTest::newRow("preview cover") << 3 << 17 << QRect(358, 44, 245, 81);
}

void BoardTest::elementsAsBuilt()
{
    QFETCH(int, layer);
    QFETCH(int, number);
    QFETCH(QRect, geometry);
    FormFixture f;
    f.Create();
    TShape *shape = f.Element(layer, number);
    QVERIFY(shape);
    QCOMPARE(shape->geometry(), geometry);
    // Only frames draw an outline; faces and covers use a clear pen.
    QCOMPARE(shape->Pen().Style, layer == 1 ? psSolid : psClear);
    // Every layer still carries the same pen colour, the button face passed through FarbeAbstufen
    // with -50.
    QCOMPARE(shape->Pen().Color, FarbeAbstufen(clBtnFace, -50));
    // Covers keep the unresolved window-colour reference.
    QCOMPARE(shape->BrushColor(), layer == 3 ? clBtnFace : clWhite);
    // No layer starts hidden, covers included.
    QVERIFY(!shape->isHidden());
}

void BoardTest::namesStopAt17()
{
    FormFixture f;
    f.Create();
    // Names follow Farbschema<layer>_<number>; there is no number past 17 and no fourth layer.
    QVERIFY(!f.form->findChild<TShape *>(QStringLiteral("Farbschema1_18")));
    QVERIFY(!f.form->findChild<TShape *>(QStringLiteral("Farbschema4_1")));
    QCOMPARE(f.form->findChildren<TShape *>().size(), 52); // 51 and the marker
}

void BoardTest::allSlotsEmptyAtStart()
{
    FormFixture f;
    f.Create();
    // The preview, number 17, is checked along with the sixteen slots.
    for (int n = 1; n <= 17; ++n)
        QVERIFY(!f.Filled(n));
    QVERIFY(f.form->Shape1->isHidden());
}

void BoardTest::pickBeforeLoadTakesWhite()
{
    FormFixture f;
    TForm1 &form = f.Create();
    // With nothing loaded, a move leaves the preview empty.
    form.Image1MouseMove(5, 5);
    QVERIFY(!f.Filled(17));

    // The pick still fills slot 1 with white; its frame gets 217 per channel, 255 faded by -15.
    // The picture becomes 121 x 77, just large enough to hold the pressed point (120, 76).
    form.Image1MouseDown(120, 76);
    QVERIFY(f.Filled(1));
    QCOMPARE(f.Element(2, 1)->BrushColor(), clWhite);
    QCOMPARE(f.Element(1, 1)->BrushColor(), RGBToColor(217, 217, 217));
    QCOMPARE(form.Image1->picture().size(), QSize(121, 77));
    QCOMPARE(Marke, 2);
}

void BoardTest::pickBeforeLoadShowsWhiteAtOnce()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The point (60, 40) of the picture, mapped into window coordinates for both the grab and the
    // click.
    const QPoint inPicture = form.Image1->mapTo(&form, QPoint(60, 40));
    // What the screen shows, not what a fresh render of the widget would give.
    auto onScreen = [&] {
        return form.screen()
            ->grabWindow(form.winId(), inPicture.x(), inPicture.y(), 1, 1)
            .toImage()
            .pixel(0, 0);
    };
    // Before any pick, the empty picture area shows the application workspace colour.
    QCOMPARE(onScreen(), ToQColor(clAppWorkSpace).rgb());

    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, inPicture);
    QVERIFY(f.Filled(1));
    // QTRY_COMPARE polls until the repaint has reached the screen; a plain compare straight after
    // the click could run before it.
    QTRY_COMPARE(onScreen(), qRgb(255, 255, 255));
}

void BoardTest::dragOffPictureKeepsPreview_data()
{
    // Each release point lies over another widget or off the window, so the press starts a drag
    // that ends outside the picture.
    QTest::addColumn<QPoint>("to"); // in the window
    QTest::newRow("over the toolbar, picture scrolled under it") << QPoint(100, 10);
    QTest::newRow("over the board") << QPoint(450, 200);
    QTest::newRow("left of the window") << QPoint(-30, 150);
    QTest::newRow("below the window") << QPoint(100, 500);
}

void BoardTest::dragOffPictureKeepsPreview()
{
    QFETCH(QPoint, to);
    FormFixture f;
    TForm1 &form = f.Create();
    QImage picture(600, 600, QImage::Format_RGB32);
    // Each pixel's colour depends on its position (x and y modulo 256, plus a blue part for each
    // 256 px band), so a preview that tracked any other point would show a different colour.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 64 + (y / 256) * 16));
    form.Image1->setPicture(picture);
    GrafikGeladen = true;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Scrolled by 45, so the top of the picture lies under the toolbar, where the first row's
    // release point is.
    form.ScrollBox1->verticalScrollBar()->setValue(45);

    QWindow *window = form.windowHandle();
    const QPoint start(100, 100);
    // The pixel under the press, in picture coordinates after the scroll.
    const QPoint startPixel = form.Image1->mapFrom(&form, start);
    const TColor last = FromQRgb(picture.pixel(startPixel));
    QTest::mouseMove(window, start);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    // After moving to and pressing at the start, the preview holds that pixel, and the pick has
    // moved the mark to 2.
    QCOMPARE(f.Element(2, 17)->BrushColor(), last);
    QCOMPARE(Marke, 2);

    QTest::mouseMove(window, to);
    // Dragging off the picture must leave the preview face and its frame at the last picture
    // colour, not the colour now under the pointer.
    QCOMPARE(f.Element(2, 17)->BrushColor(), last);
    QCOMPARE(f.Element(1, 17)->BrushColor(), FarbeAbstufen(last, -15));
    // Releasing off the picture neither picks again nor moves the mark, so slot 2 stays empty.
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    QCOMPARE(Marke, 2);
    QVERIFY(!f.Filled(2));
}

void BoardTest::moveUpdatesPreviewOnlyWhenLoaded()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.Image1->setPicture(Picture(QSize(10, 10), qRgb(255, 0, 0)));
    // GrafikGeladen is still false, so the move is ignored.
    form.Image1MouseMove(3, 3);
    QVERIFY(!f.Filled(17));

    GrafikGeladen = true;
    // Once it is set, the same move fills the preview and its frame, whose red of 255 faded by -15
    // gives 217.
    form.Image1MouseMove(3, 3);
    QVERIFY(f.Filled(17));
    QCOMPARE(f.Element(2, 17)->BrushColor(), RGBToColor(255, 0, 0));
    QCOMPARE(f.Element(1, 17)->BrushColor(), RGBToColor(217, 0, 0));
    // A pick leaves the preview alone.
    form.Image1->setPicture(Picture(QSize(10, 10), qRgb(0, 0, 255)));
    // Picking blue at the same point fills a slot but leaves the preview red.
    form.Image1MouseDown(3, 3);
    QCOMPARE(f.Element(2, 17)->BrushColor(), RGBToColor(255, 0, 0));
}

void BoardTest::pickFillsSlotAndAdvances()
{
    FormFixture f;
    TForm1 &form = f.Create();
    QImage image = Picture(QSize(20, 20), qRgb(0, 0, 0));
    // A single red pixel on black, so only the exact point (7, 9) yields red, which proves the
    // pick reads the pressed pixel.
    image.setPixel(7, 9, qRgb(255, 0, 0));
    form.Image1->setPicture(image);
    GrafikGeladen = true;

    form.Image1MouseDown(7, 9);
    QVERIFY(f.Filled(1));
    QCOMPARE(f.Element(2, 1)->BrushColor(), RGBToColor(255, 0, 0));
    QCOMPARE(f.Element(1, 1)->BrushColor(), RGBToColor(217, 0, 0));
    QCOMPARE(Marke, 2);
    // The dotted marker stands at slot 2, under its cover.
    QVERIFY(!form.Shape1->isHidden());
    // This is the cover of slot 2: 358 + 60 across, in the same row as cover 1.
    QCOMPARE(form.Shape1->pos(), QPoint(418, 148));
    // A dotted 1 px pen marks where the next pick goes, unlike the 2 px solid pen of a selected
    // slot.
    QCOMPARE(form.Shape1->Pen().Style, psDot);
    QCOMPARE(form.Shape1->Pen().Width, 1);
    QVERIFY(!f.Filled(2));
}

void BoardTest::markWrapsAfterSixteen()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.Image1->setPicture(Picture(QSize(4, 4), qRgb(1, 2, 3)));
    // Sixteen picks fill slots 1 to 16, and the mark wraps back to 1, at cover 1's position (358,
    // 148).
    for (int i = 0; i < 16; ++i)
        form.Image1MouseDown(0, 0);
    QCOMPARE(Marke, 1);
    QCOMPARE(form.Shape1->pos(), QPoint(358, 148));

    form.Image1->setPicture(Picture(QSize(4, 4), qRgb(9, 9, 9)));
    // The seventeenth pick overwrites slot 1 and leaves slot 2 as the first round left it.
    form.Image1MouseDown(0, 0);
    QCOMPARE(f.Element(2, 1)->BrushColor(), RGBToColor(9, 9, 9));
    QCOMPARE(f.Element(2, 2)->BrushColor(), RGBToColor(1, 2, 3));
    QCOMPARE(Marke, 2);
}

void BoardTest::pressOnFilledSlotSelects_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<Qt::MouseButton>("button");

    // A press on the frame's corner ring or on the face centre, with either button.
    QTest::newRow("frame ring") << 1 << QPoint(1, 1) << Qt::LeftButton;
    QTest::newRow("colour face") << 2 << QPoint(25, 25) << Qt::LeftButton;
    QTest::newRow("right button") << 2 << QPoint(25, 25) << Qt::RightButton;
}

void BoardTest::pressOnFilledSlotSelects()
{
    QFETCH(int, layer);
    QFETCH(QPoint, where);
    QFETCH(Qt::MouseButton, button);
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    // Slot 12 is filled apart from the run 1 to 3, and the mark is then put on 4, so selecting
    // slot 12 visibly moves it.
    FillSlots(form, {1, 2, 3, 12});
    Marke = 4;

    // childAt checks that the chosen layer really is topmost at that point, so the press goes
    // where a user's click would.
    QWidget *pressed = form.childAt(f.Element(layer, 12)->geometry().topLeft() + where);
    QCOMPARE(pressed, f.Element(layer, 12));
    QTest::mousePress(pressed, button, {}, where);
    QCOMPARE(Marke, 12);
    // Slot 12 is row 3, column 4, so its cover is at (358 + 180, 148 + 120) = (538, 268).
    QCOMPARE(form.Shape1->pos(), QPoint(538, 268));
    // A selection shows as a 2 px solid pen instead of the dotted pick mark.
    QCOMPARE(form.Shape1->Pen().Style, psSolid);
    QCOMPARE(form.Shape1->Pen().Width, 2);
}

void BoardTest::pressOnEmptySlotDoesNothing()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    FillSlots(form, {1});
    const QPoint centre = f.Element(2, 5)->geometry().center();
    // Over an empty slot the cover is topmost, so the press reaches the cover rather than the
    // face.
    QWidget *pressed = form.childAt(centre);
    QCOMPARE(pressed, f.Element(3, 5));
    QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->mapFromParent(centre));
    // The mark stays at 2, where the pick into slot 1 left it, and stays dotted.
    QCOMPARE(Marke, 2);
    QCOMPARE(form.Shape1->Pen().Style, psDot);
}

void BoardTest::markerFollowsFrameAfterResize()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    FillSlots(form, {1, 2});
    // At width 702 the marker of slot 2 is at x 518, and at width 652 it is at x 468, that is 100
    // and 50 px right of 418. The board moves with the width, and the marker must follow a resize
    // without a new click.
    form.resize(702, 392);
    form.FarbschemaClick(f.Element(2, 2));
    QCOMPARE(form.Shape1->pos(), QPoint(518, 148));
    form.resize(652, 392);
    QCOMPARE(form.Shape1->pos(), QPoint(468, 148));
}

void BoardTest::deleteKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("filledAfter");
    QTest::addColumn<int>("questions");

    // The answer lists feed the fixture's confirm dialog in order; only Delete asks a question.
    QTest::newRow("delete, yes") << int(Qt::Key_Delete) << QList<bool>{true} << false << 1;
    QTest::newRow("delete, no") << int(Qt::Key_Delete) << QList<bool>{false} << true << 1;
    QTest::newRow("other key") << int(Qt::Key_A) << QList<bool>{} << true << 0;
    QTest::newRow("period is not delete") << int(Qt::Key_Period) << QList<bool>{} << true << 0;
}

void BoardTest::deleteKey()
{
    QFETCH(int, key);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, filledAfter);
    QFETCH(int, questions);
    FormFixture f;
    TForm1 &form = f.Create();
    FillSlots(form, {1, 2, 3});
    // Selecting slot 2 by its frame puts Marke on 2 with the solid pen.
    form.FarbschemaClick(f.Element(1, 2));
    f.dialogs.confirmAnswers = answers;

    // Whether or not the slot is emptied, the mark stays at 2 and is drawn again with the dotted 1
    // px pen at (418, 148); slots 1 and 3 stay filled.
    form.FormKeyDown(key);
    QCOMPARE(f.Filled(2), filledAfter);
    QCOMPARE(f.dialogs.questions.size(), questions);
    QCOMPARE(Marke, 2);
    QCOMPARE(form.Shape1->Pen().Style, psDot);
    QCOMPARE(form.Shape1->Pen().Width, 1);
    QCOMPARE(form.Shape1->pos(), QPoint(418, 148));
    QVERIFY(f.Filled(1) && f.Filled(3));
}

void BoardTest::compact_data()
{
    QTest::addColumn<QList<int>>("filled");
    QTest::addColumn<QList<int>>("origins"); // after compacting, slot i holds origins[i-1]

    // In every row origins equals filled, because compacting keeps the order and only closes gaps.
    QTest::newRow("2, 5, 9") << QList<int>{2, 5, 9} << QList<int>{2, 5, 9};
    QTest::newRow("only 16") << QList<int>{16} << QList<int>{16};
    QTest::newRow("no gaps") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
    QTest::newRow("all empty") << QList<int>{} << QList<int>{};
    QTest::newRow("gap after 3 of 5") << QList<int>{1, 2, 4, 5} << QList<int>{1, 2, 4, 5};
    QTest::newRow("all full") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}
                              << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
}

void BoardTest::compact()
{
    QFETCH(QList<int>, filled);
    QFETCH(QList<int>, origins);
    FormFixture f;
    TForm1 &form = f.Create();
    FillSlots(form, filled);
    // The mark after filling is saved, because compacting must leave it where it was.
    const int marke = Marke;

    form.ToolButton9Click();
    // Slots beyond the count of filled ones must be empty. For example 2, 5, 9 end up as slots 1,
    // 2, 3 holding SlotColour(2), (5) and (9), with 4 to 16 empty.
    for (int slot = 1; slot <= 16; ++slot) {
        const bool expectFilled = slot <= origins.size();
        QCOMPARE(f.Filled(slot), expectFilled);
        if (expectFilled) {
            const TColor c = SlotColour(origins[slot - 1]);
            QCOMPARE(f.Element(2, slot)->BrushColor(), c);
            // The frame's colour moves with its face, faded by -15.
            QCOMPARE(f.Element(1, slot)->BrushColor(), FarbeAbstufen(c, -15));
        }
    }
    QCOMPARE(Marke, marke);
}

QTEST_MAIN(BoardTest)
#include "tst_board.moc"
