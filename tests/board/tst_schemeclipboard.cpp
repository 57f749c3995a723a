/*
 * Tests how colours and pictures pass between the clipboard and the swatch board. Parsing checks
 * feed strings to ColourFromText and compare the result with fixed rows, a reference table read
 * from the source tree and Qt's own colour names. Window checks build a form through FormFixture,
 * put content on the application clipboard, send Ctrl+V, Ctrl+C or Ctrl+Shift+C to the form's
 * window, then compare board snapshots, the loaded picture and the navigator's notice label.
 * RecordingMimeData lets ReadClipboard be checked for how often it asks for formats and which ones
 * it fetches. Pasted pictures are compared pixel for pixel with the same picture opened from a
 * file.
 */
#include "board/colourtext.h"
#include "picture/view/picturenavigator.h"
#include "picture/view/timage.h"
#include "picture/view/zoomlabel.h"
#include "platform/clipboardcontent.h"
#include "support/formfixture.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColor>
#include <QFile>
#include <QMimeData>
#include <QTest>

namespace {

// The click goes to the form's native window, so it passes through the window's own key handling
// as a user's press would. Every test that sends keys builds its form with CreateActive; the form
// made with Create in pastedColourIsAPick is given no keys.
void Key(TForm1 &form, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(form.windowHandle(), key, modifiers);
}

// A clipboard whose owner is another program: records every question put to it.
class RecordingMimeData : public QMimeData {
public:
    // Each call is counted, so a test can demand that the reader asks for the offered formats just
    // once.
    QStringList formats() const override
    {
        ++formatQuestions;
        return QMimeData::formats();
    }
    // Both fields are mutable because formats and retrieveData are const overrides yet must record
    // what was asked.
    mutable int formatQuestions = 0;
    mutable QStringList fetched;

protected:
    // Formats are appended in the order they are fetched, repeats included, so a test comparing
    // the whole list also checks order and that nothing is read twice.
    QVariant retrieveData(const QString &format, QMetaType type) const override
    {
        fetched << format;
        return QMimeData::retrieveData(format, type);
    }
};

// 4x3: opaque red, fully transparent, half-transparent blue; the rest opaque green.
QImage TransparentPicture()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(qRgba(0, 160, 0, 255));
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    // The fully transparent pixel carries colour channels of its own, so a paste that kept them
    // instead of showing white, as the opened file does, fails the pixel comparison.
    image.setPixel(1, 0, qRgba(10, 20, 30, 0));
    image.setPixel(2, 0, qRgba(0, 0, 255, 128));
    return image;
}

// The bytes serve both as an "image/png" clipboard entry and as the PNG payload of
// RecordingMimeData.
QByteArray PngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class SchemeClipboardTest : public QObject {
    Q_OBJECT
private slots:
    void colourFromText_data();
    void colourFromText();
    void colourTextMatchesReference_data();
    void colourTextMatchesReference();
    void colourNamesAgreeWithQt();
    void pastedColourIsAPick_data();
    void pastedColourIsAPick();
    void pasteWithoutColourTextLoadsImage();
    void clipboardAskedOnceForWhatIsOffered_data();
    void clipboardAskedOnceForWhatIsOffered();
    void pastedTransparencyIsWhiteAsOpened_data();
    void pastedTransparencyIsWhiteAsOpened();
    void pasteWithoutColourOrPictureGivesNotice_data();
    void pasteWithoutColourOrPictureGivesNotice();
    void copyPutsFilledSlotsAsLines();
};

void SchemeClipboardTest::colourFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("colour"); // -1: no colour

    QTest::newRow("#RRGGBB") << "#FF8001" << int(RGBToColor(255, 128, 1));
    QTest::newRow("lower case, blanks and line end") << " #ff8001\n"
                                                     << int(RGBToColor(255, 128, 1));
    // Each digit of the short form is doubled: f gives 0xff = 255, 8 gives 0x88 = 136, 0 gives 0.
    QTest::newRow("#RGB doubles each digit") << "#f80" << int(RGBToColor(255, 136, 0));
    QTest::newRow("rgb()") << "rgb(255, 128, 1)" << int(RGBToColor(255, 128, 1));
    QTest::newRow("RGB() without blanks") << "RGB(0,0,0)" << int(RGBToColor(0, 0, 0));
    QTest::newRow("rgb() with blanks inside") << "rgb( 1 , 2 , 3 )" << int(RGBToColor(1, 2, 3));
    QTest::newRow("channel above 255 is clipped") << "rgb(256, 0, 0)" << int(RGBToColor(255, 0, 0));
    // With four digits the first three are doubled as in #RGB (0x11, 0x22, 0x33) and the fourth is
    // ignored.
    QTest::newRow("four digits, alpha dropped") << "#1234" << int(RGBToColor(0x11, 0x22, 0x33));
    QTest::newRow("not hex") << "#GG0000" << -1;
    // A bare six-digit hex string is still read as a colour, while trailing words or a second
    // colour on another line make the whole text no colour.
    QTest::newRow("no hash") << "FF8001" << int(RGBToColor(255, 128, 1));
    QTest::newRow("text after it") << "#FF8001 rot" << -1;
    QTest::newRow("two colours") << "#FF8001\n#000000" << -1;
    QTest::newRow("rgba") << "rgba(1, 2, 3, 0.5)" << int(RGBToColor(1, 2, 3));
    QTest::newRow("percentages") << "rgb(100%, 0%, 0%)" << int(RGBToColor(255, 0, 0));
    QTest::newRow("empty") << "" << -1;
}

void SchemeClipboardTest::colourFromText()
{
    QFETCH(QString, text);
    QFETCH(int, colour);
    const std::optional<TColor> parsed = ColourFromText(text);
    // value_or(-1) folds an absent result into the column's -1, so one comparison covers both
    // parsed and rejected rows.
    QCOMPARE(parsed.value_or(-1), colour);
}

void SchemeClipboardTest::colourTextMatchesReference_data()
{
    // Written by tests/board/data/colourtext_reference.py from the published formulas.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<double>>("reference"); // red, green, blue 0..255; empty: none
    // The table is found through IMGPICKER_TEST_SOURCE_DIR; if it cannot be opened, the failure
    // names the path that was tried.
    QFile table(qEnvironmentVariable("IMGPICKER_TEST_SOURCE_DIR") +
                QStringLiteral("/tests/board/data/colourtext-reference.tsv"));
    QVERIFY2(table.open(QIODevice::ReadOnly), qPrintable(table.fileName()));
    while (!table.atEnd()) {
        // chopped(1) drops the line end, so every line of the table, the last included, has to end
        // with one or its final character is lost.
        const QStringList fields =
            QString::fromUtf8(table.readLine()).chopped(1).split(QLatin1Char('\t'));
        QString text = fields[0];
        // The table writes line breaks inside a text as a backslash and n, so inputs spanning
        // lines fit on one table line.
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        QList<double> reference;
        // Channel fields are read until the first "-", so a line such as text then "-" yields an
        // empty reference meaning no colour, and "#f80" with 255, 136, 0 yields three channels.
        for (qsizetype i = 1; i < fields.size() && fields[i] != QLatin1String("-"); ++i)
            reference << fields[i].toDouble();
        // Rows are named by the raw field, escaped line ends included, so a name never spans
        // lines; an empty text gets a visible name instead.
        QTest::newRow(qPrintable(fields[0].isEmpty() ? QStringLiteral("(empty)") : fields[0]))
            << text << reference;
    }
}

void SchemeClipboardTest::colourTextMatchesReference()
{
    QFETCH(QString, text);
    QFETCH(QList<double>, reference);
    const std::optional<TColor> parsed = ColourFromText(text);
    // Whether a colour is found must match before any channel is compared.
    QCOMPARE(parsed.has_value(), !reference.isEmpty());
    if (!parsed)
        return;
    // With a reference of 127.5, both 127 and 128 pass the check below.
    const int got[3] = {GetRValue(*parsed), GetGValue(*parsed), GetBValue(*parsed)};
    for (int i = 0; i < 3; ++i) {
        // Rounded to the nearest byte; a value halfway may go either way.
        QVERIFY2(qAbs(got[i] - reference[i]) <= 0.5 + 1e-6,
                 qPrintable(QStringLiteral("channel %1: %2, reference %3")
                                .arg(i)
                                .arg(got[i])
                                .arg(reference[i])));
    }
}

void SchemeClipboardTest::colourNamesAgreeWithQt()
{
    // Qt knows the same names from SVG, bar the newest one and "transparent".
    int names = 0;
    // Every name Qt knows is checked except "transparent", which has no opaque colour to compare.
    for (const QString &name : QColor::colorNames()) {
        if (name == QLatin1String("transparent"))
            continue;
        const QColor qt = QColor::fromString(name);
        QCOMPARE(ColourFromText(name).value_or(-1),
                 int(RGBToColor(qt.red(), qt.green(), qt.blue())));
        ++names;
    }
    // The count is a lower bound, so a shorter name list from Qt fails instead of passing with
    // fewer comparisons.
    QCOMPARE_GE(names, 147);
}

void SchemeClipboardTest::pastedColourIsAPick_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("picked");

    QTest::newRow("#RRGGBB") << "#C81E32" << qRgb(200, 30, 50);
    QTest::newRow("#RGB") << "#fff" << qRgb(255, 255, 255);
    QTest::newRow("rgb()") << "rgb(10, 20, 30)" << qRgb(10, 20, 30);
}

void SchemeClipboardTest::pastedColourIsAPick()
{
    QFETCH(QString, text);
    QFETCH(QRgb, picked);

    // The same board twice: one colour picked from a picture, the other pasted.
    FormFixture byPress;
    TForm1 &pressed = byPress.Create();
    // Both forms get the same first pick and the same slot choice, so the only difference left
    // between them is how the second colour arrives.
    PickColour(pressed, qRgb(1, 1, 1));
    pressed.FarbschemaClick(byPress.Element(2, 1));
    PickColour(pressed, picked);
    const BoardSnapshot expected = CaptureBoard(pressed);
    // The first form is destroyed before the second is built; only its snapshot is kept for the
    // comparison.
    byPress.form.reset();

    FormFixture byPaste;
    TForm1 &pasted = byPaste.CreateActive();
    PickColour(pasted, qRgb(1, 1, 1));
    pasted.FarbschemaClick(byPaste.Element(2, 1));
    QApplication::clipboard()->setText(text);
    Key(pasted, Qt::Key_V, Qt::ControlModifier);

    QVERIFY(CaptureBoard(pasted) == expected);
    // After the paste the mark stands at slot 2, no picture is loaded and the picture keeps its
    // 1x1 size.
    QCOMPARE(Marke, 2);
    QVERIFY(!GrafikGeladen);
    QCOMPARE(pasted.Image1->picture().size(), QSize(1, 1));
}

void SchemeClipboardTest::pasteWithoutColourTextLoadsImage()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    // The clipboard holds both a picture and text that is no colour, so the picture is loaded and
    // slot 1 stays empty; the clipboard takes ownership of the QMimeData.
    auto *mime = new QMimeData;
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(qRgb(40, 50, 60));
    mime->setImageData(image);
    mime->setText(QStringLiteral("Sonnenuntergang"));
    QApplication::clipboard()->setMimeData(mime);

    Key(form, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(GrafikGeladen);
    QCOMPARE(form.Image1->picture().size(), QSize(6, 5));
    QVERIFY(!f.Filled(1));
}

void SchemeClipboardTest::clipboardAskedOnceForWhatIsOffered_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fetched");
    const QString plain = QStringLiteral("text/plain");
    const QString png = QStringLiteral("image/png");
    // No formats at all: nothing is fetched and content.offered is false.
    QTest::newRow("owner that never answers") << QStringList() << QString() << QStringList();
    // Colour text alone settles the paste, so the offered PNG is never fetched.
    QTest::newRow("colour text: the picture stays unread")
        << QStringList{plain, png} << "#336699" << QStringList{plain};
    QTest::newRow("other text and a picture")
        << QStringList{plain, png} << "Sonnenuntergang" << QStringList{plain, png};
    QTest::newRow("picture alone") << QStringList{png} << QString() << QStringList{png};
    // When both plain text and its UTF-8 variant are offered, only the UTF-8 one is fetched.
    QTest::newRow("UTF-8 text preferred")
        << QStringList{plain, QStringLiteral("text/plain;charset=utf-8")} << "rot"
        << QStringList{QStringLiteral("text/plain;charset=utf-8")};
    // An unknown format still counts as offered, though nothing is fetched and the text stays
    // empty.
    QTest::newRow("nothing the program reads")
        << QStringList{QStringLiteral("application/x-farbe")} << QString() << QStringList();
}

void SchemeClipboardTest::clipboardAskedOnceForWhatIsOffered()
{
    QFETCH(QStringList, offered);
    QFETCH(QString, text);
    QFETCH(QStringList, fetched);
    RecordingMimeData data;
    for (const QString &format : offered) {
        // PNG entries get real PNG bytes of the test picture; every other format carries the row's
        // text as UTF-8.
        data.setData(format, format == QLatin1String("image/png") ? PngBytes(TransparentPicture())
                                                                  : text.toUtf8());
    }
    // The counter is reset so it counts only the questions ReadClipboard puts, not any asked while
    // the data was filled.
    data.formatQuestions = 0;

    const ClipboardContent content =
        ReadClipboard(data, [](const QString &t) { return !ColourFromText(t); });
    QCOMPARE(data.formatQuestions, 1);
    QCOMPARE(data.fetched, fetched);
    QCOMPARE(content.offered, !offered.isEmpty());
    QCOMPARE(content.text, text);
    QCOMPARE(content.HasPicture(), fetched.contains(QStringLiteral("image/png")));
}

void SchemeClipboardTest::pastedTransparencyIsWhiteAsOpened_data()
{
    QTest::addColumn<bool>("asPng");
    QTest::newRow("picture handed over decoded") << false;
    QTest::newRow("PNG bytes") << true;
}

void SchemeClipboardTest::pastedTransparencyIsWhiteAsOpened()
{
    QFETCH(bool, asPng);
    FormFixture f;
    TForm1 &form = f.CreateActive();
    const QImage picture = TransparentPicture();
    const QString path = f.dir.filePath(QStringLiteral("durchsichtig.png"));
    QVERIFY(picture.save(path, "PNG"));
    form.OpenPictureFile(path);
    // QTRY_VERIFY retries until the check holds or times out, since opening may finish after
    // OpenPictureFile returns.
    QTRY_VERIFY(GrafikGeladen);
    const QImage opened = form.Image1->picture();
    QCOMPARE(opened.pixel(1, 0), qRgb(255, 255, 255));

    // A 2x2 picture replaces the opened one, so a paste that loaded nothing fails the size
    // comparison.
    form.Image1->setPicture(QImage(2, 2, QImage::Format_RGB32));
    auto *mime = new QMimeData;
    // The two rows cover both routes: raw PNG bytes, and a QImage that Qt hands over already
    // decoded.
    if (asPng)
        mime->setData(QStringLiteral("image/png"), PngBytes(picture));
    else
        mime->setImageData(picture);
    QApplication::clipboard()->setMimeData(mime);
    Key(form, Qt::Key_V, Qt::ControlModifier);

    const QImage pasted = form.Image1->picture();
    QCOMPARE(pasted.size(), opened.size());
    for (int y = 0; y < pasted.height(); ++y)
        for (int x = 0; x < pasted.width(); ++x)
            QCOMPARE(pasted.pixel(x, y), opened.pixel(x, y));
}

void SchemeClipboardTest::pasteWithoutColourOrPictureGivesNotice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notice");
    QTest::newRow("words") << "Sonnenuntergang"
                           << "Keine Farbe in der Zwischenablage.";
    // Two channels do not make an rgb() colour, so this text counts as words; only a clipboard
    // with nothing on it gets the second notice.
    QTest::newRow("almost a colour") << "rgb(1, 2)"
                                     << "Keine Farbe in der Zwischenablage.";
    QTest::newRow("empty clipboard") << ""
                                     << "Die Zwischenablage enthält keine Farbe und kein Bild.";
}

void SchemeClipboardTest::pasteWithoutColourOrPictureGivesNotice()
{
    QFETCH(QString, text);
    QFETCH(QString, notice);
    FormFixture f;
    TForm1 &form = f.CreateActive();
    PickColour(form, qRgb(1, 2, 3));
    const BoardSnapshot before = CaptureBoard(form);
    // The empty row clears the clipboard rather than setting empty text on it.
    if (text.isEmpty())
        QApplication::clipboard()->clear();
    else
        QApplication::clipboard()->setText(text);

    Key(form, Qt::Key_V, Qt::ControlModifier);
    // The paste leaves the board as it was, opens no error dialog and shows its notice on the
    // navigator's label.
    QVERIFY(CaptureBoard(form) == before);
    QVERIFY(f.dialogs.errors.isEmpty());
    const ZoomLabel *label = form.Navigator1->label();
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), notice);
}

void SchemeClipboardTest::copyPutsFilledSlotsAsLines()
{
    FormFixture f;
    TForm1 &form = f.CreateActive();
    // With no filled slot, Ctrl+Shift+C leaves whatever the clipboard held.
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    Key(form, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("vorher"));

    // Three picks fill slots 1 to 3, then slot 2 is chosen and, with the confirmation answered
    // yes, emptied by Delete, so the copy holds slots 1 and 3 only.
    PickColour(form, qRgb(255, 0, 0));
    PickColour(form, qRgb(0, 128, 255));
    PickColour(form, qRgb(1, 2, 3));
    form.FarbschemaClick(f.Element(2, 2));
    f.dialogs.confirmAnswers << true;
    QTest::keyClick(form.windowHandle(), Qt::Key_Delete);
    Key(form, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Each filled slot becomes one upper-case #RRGGBB line ending in a line break.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#FF0000\n#010203\n"));

    // Plain Ctrl+C still copies the marked slot alone.
    Marke = 3;
    Key(form, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#010203"));
}

QTEST_MAIN(SchemeClipboardTest)
#include "tst_schemeclipboard.moc"
