/*
 * Tests the key that pulls new colours out of the shown picture into empty slots: Ctrl+E uses the
 * whole picture and Ctrl+Shift+E only the part the picture box shows. Each test pastes pictures
 * through the clipboard, picks some slots, presses the key and then reads slot colours, the mark,
 * the navigator label and the undo history. The helpers send keys to the window and build block
 * pictures, so every picture reaches the form by the same paste path a user takes.
 */
#include "board/schemehistory.h"
#include "board/shading.h"
#include "picture/view/picturenavigator.h"
#include "picture/view/zoomlabel.h"
#include "support/formfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

namespace {

// Clicks go to the window handle rather than to a widget, so the form's own key handling sees
// them.
void Key(TForm1 &form, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(form.windowHandle(), key, modifiers);
}

// Shows a picture as pasting one does: blocks of the given colours and widths.
void ShowBlocks(TForm1 &form, const QList<QRgb> &colours, int width, int height = 40)
{
    // One block per colour, side by side: four colours of width 30 give a 120 × 40 picture.
    QImage image(width * int(colours.size()), height, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < height; ++y)
            image.setPixel(x, y, colours[x / width]);
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto *mime = new QMimeData;
    mime->setImageData(image);
    QApplication::clipboard()->setMimeData(mime);
    Key(form, Qt::Key_V, Qt::ControlModifier);
}

// Reads the brush of layer 2, the layer these tests compare with picked colours.
TColor Face(const FormFixture &f, int slot)
{
    return f.Element(2, slot)->BrushColor();
}

} // namespace

class ExtractKeysTest : public QObject {
    Q_OBJECT
private slots:
    void fillsEmptySlotsAroundPicks();
    void visiblePartOnly();
    void saysWhyNothingHappens();
};

void ExtractKeysTest::fillsEmptySlotsAroundPicks()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    const QRgb red = qRgb(230, 20, 20), green = qRgb(20, 200, 40), blue = qRgb(30, 30, 220),
               yellow = qRgb(240, 230, 30);
    ShowBlocks(form, {red, green, blue, yellow}, 30);
    // Slot 2 picked, slot 4 picked: the new colours go into 1, 3, 5, ..., most frequent first.
    Pick(form, 2, blue);
    Pick(form, 4, qRgb(0, 0, 0));
    // Red covers three blocks, green two, blue and yellow one each; blue is already in slot 2 and
    // is not placed again.
    ShowBlocks(form, {red, red, red, green, green, blue, yellow}, 30);
    // Taken after the picks, so only the extraction's own undo steps are counted.
    const qsizetype steps = form.History.UndoCount();

    Key(form, Qt::Key_E, Qt::ControlModifier);
    // QTRY_VERIFY polls, so the filled slot may appear after the key click returns.
    QTRY_VERIFY(f.Filled(1));
    QCOMPARE(Face(f, 1), FromQRgb(red));
    QCOMPARE(Face(f, 3), FromQRgb(green));
    QCOMPARE(Face(f, 5), FromQRgb(yellow));
    QCOMPARE(Face(f, 2), FromQRgb(blue));
    QCOMPARE(Face(f, 4), FromQRgb(qRgb(0, 0, 0)));
    // Layer 1 of each new slot carries the face colour darkened by 15.
    for (int n : {1, 3, 5})
        QCOMPARE(f.Element(1, n)->BrushColor(), FarbeAbstufen(Face(f, n), -15));
    QVERIFY(!f.Filled(6));
    // The mark stands after the last colour, as after a run of picks.
    QCOMPARE(Marke, 6);
    QCOMPARE(form.Navigator1->label()->text(),
             QStringLiteral("Das Bild gibt nur 3 weitere Farben her"));

    // The three new colours make a single undo step, and undoing it leaves the earlier picks in
    // place.
    QCOMPARE(form.History.UndoCount(), steps + 1);
    form.UndoStep();
    QVERIFY(!f.Filled(1) && !f.Filled(3) && !f.Filled(5));
    QVERIFY(f.Filled(2) && f.Filled(4));
}

void ExtractKeysTest::visiblePartOnly()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    // Far wider than the picture box: at 100 % only the first block can be seen.
    ShowBlocks(form, {qRgb(200, 40, 40), qRgb(40, 40, 200), qRgb(40, 200, 40)}, 1000);
    Key(form, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(f.Filled(1));
    QCOMPARE(Face(f, 1), FromQRgb(qRgb(200, 40, 40)));
    QVERIFY(!f.Filled(2));
    // The whole picture gives the other two.
    Key(form, Qt::Key_E, Qt::ControlModifier);
    QTRY_VERIFY(f.Filled(3));
    // Blue and green cover one block each, so their order is compared as a set.
    QCOMPARE(QSet<TColor>({Face(f, 2), Face(f, 3)}),
             QSet<TColor>({FromQRgb(qRgb(40, 40, 200)), FromQRgb(qRgb(40, 200, 40))}));
}

void ExtractKeysTest::saysWhyNothingHappens()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    Key(form, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(form.Navigator1->label()->text(), QStringLiteral("Keine Grafik geladen"));
    QVERIFY(!f.Filled(1));
    QCOMPARE(form.History.UndoCount(), 0);

    // Twenty distinct colours; the red channel peaks at 12 × 19 = 228, within range.
    QList<QRgb> many;
    for (int i = 0; i < 20; ++i)
        many.append(qRgb(12 * i, 255 - 12 * i, (i * 77) % 256));
    ShowBlocks(form, many, 4);
    // Picking slots 1 to 16 leaves no free slot for extraction.
    for (int n = 1; n <= 16; ++n)
        Pick(form, n, many[n - 1]);
    ShowBlocks(form, many, 4);
    const BoardSnapshot full = CaptureBoard(form);
    Key(form, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.Navigator1->label()->text(), QStringLiteral("Kein Farbfeld frei"));
    // Gives any delayed work time to land before the board is compared with its earlier snapshot.
    QTest::qWait(50);
    QVERIFY(CaptureBoard(form) == full);
}

QTEST_MAIN(ExtractKeysTest)
#include "tst_extractkeys.moc"
