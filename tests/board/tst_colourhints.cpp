/*
 * Tests the hex text of colours, the hints shown over board elements, and Ctrl+C copying the
 * marked slot's colour. The hints and the copy read the colours that picks have put into slots and
 * the preview.
 */
#include "board/colourtext.h"
#include "picture/view/timage.h"
#include "support/formfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

class ColourHintsTest : public QObject {
    Q_OBJECT
private slots:
    void hexText_data();
    void hexText();
    void hintsOnlyOverColours();
    void copyPutsMarkedColourOnClipboard();
};

void ColourHintsTest::hexText_data()
{
    QTest::addColumn<TColor>("colour");
    QTest::addColumn<QString>("hex");
    QTest::newRow("red") << RGBToColor(255, 0, 0) << "#FF0000";
    QTest::newRow("blue") << RGBToColor(0, 0, 255) << "#0000FF";
    // Upper-case, two digits per channel: 1, 171, 16 gives 01, AB, 10.
    QTest::newRow("mixed") << RGBToColor(1, 171, 16) << "#01AB10";
}

void ColourHintsTest::hexText()
{
    QFETCH(TColor, colour);
    QFETCH(QString, hex);
    QCOMPARE(ColourHexText(colour), hex);
}

void ColourHintsTest::hintsOnlyOverColours()
{
    FormFixture f;
    TForm1 &form = f.Create();
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(qRgb(255, 128, 0));
    form.Image1->setPicture(image);
    GrafikGeladen = true;
    // A move and a pick on the same pixel fill both the preview and slot 1 with one colour.
    form.Image1MouseMove(0, 0);
    form.Image1MouseDown(0, 0);

    // A hint gives the hex text, then the decimal channels on a second line.
    const QString hint = QStringLiteral("#FF8000\nR 255, G 128, B 0");
    QCOMPARE(form.HintAt(f.Element(2, 1)), hint);
    QCOMPARE(form.HintAt(f.Element(1, 1)), hint);
    QCOMPARE(form.HintAt(f.Element(2, 17)), hint);
    // The cover of empty slot 2 and the marker give no hint, while the frame and face of a filled
    // slot and the preview do.
    QVERIFY(form.HintAt(f.Element(3, 2)).isEmpty());
    QVERIFY(form.HintAt(form.Shape1).isEmpty());
}

void ColourHintsTest::copyPutsMarkedColourOnClipboard()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    // The key click is sent to the window, so the form must be the active window for it to arrive.
    QVERIFY(QApplication::activeWindow() == &form);
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(qRgb(18, 52, 86));
    form.Image1->setPicture(image);
    form.Image1MouseDown(0, 0);
    form.FarbschemaClick(f.Element(2, 1));
    // Other text is put there first, so a copy that did nothing would show.
    QApplication::clipboard()->setText(QStringLiteral("vorher"));

    QTest::keyClick(form.windowHandle(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#123456"));
    // After the copy the marker is back to the dotted pen, no longer the selection's solid one.
    QCOMPARE(form.Shape1->Pen().Style, psDot);

    // The mark on an empty slot copies nothing.
    Marke = 2;
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    QTest::keyClick(form.windowHandle(), Qt::Key_C, Qt::ControlModifier);
    // The clipboard still holds the earlier text.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("vorher"));
}

QTEST_MAIN(ColourHintsTest)
#include "tst_colourhints.moc"
