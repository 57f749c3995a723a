/*
 * Checks how schemes get back onto the board. This covers ProfileInteger's integer parsing and
 * reading INI-style palettes and GPL palettes. It also covers files that must be refused, a
 * save-open-save round trip, and the other ways in: a drop, the picture open dialog and its
 * preview pane. Tests write files into the fixture folder with Write and open them through the
 * form. They compare the filled slots as a slot-to-colour map from BoardColours, plus the messages
 * and errors the fixture records. Refusals are checked against a BoardSnapshot taken before the
 * open.
 */
#include "board/shading.h"
#include "picture/load/picturepreviewpane.h"
#include "picture/view/timage.h"
#include "platform/handlerguard.h"
#include "platform/inifile.h"
#include "scheme/schemereader.h"
#include "support/files.h"
#include "support/formfixture.h"

#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>
#include <QToolButton>

using Colours = QMap<int, TColor>; // filled slot -> colour

namespace {

// Every line, the last one included, ends in CR LF, the same bytes the program's own palette files
// contain (see saveAndHandOffBeforeAnyPicture).
QByteArray Palette(const QList<QByteArray> &lines)
{
    QByteArray text = "[Palette]\r\n";
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    return text;
}

// Reads row 2, which holds each slot's colour. Row 1 holds the shaded copy checked in
// paletteFillsBoard.
Colours BoardColours(const FormFixture &f)
{
    Colours colours;
    for (int n = 1; n <= 16; ++n) {
        if (f.Filled(n))
            colours[n] = f.Element(2, n)->BrushColor();
    }
    return colours;
}

// Returns the full path so tests can hand it to the form and put it into expected messages.
QString Write(const FormFixture &f, const QString &name, const QByteArray &bytes)
{
    const QString path = f.dir.filePath(name);
    WriteBytes(path, bytes);
    return path;
}

} // namespace

class SchemeReopenTest : public QObject {
    Q_OBJECT
private slots:
    void profileInteger_data();
    void profileInteger();
    void paletteFillsBoard_data();
    void paletteFillsBoard();
    void gimpPaletteFillsBoard_data();
    void gimpPaletteFillsBoard();
    void unusableFileLeavesBoard_data();
    void unusableFileLeavesBoard();
    void reopenedPaletteSavesByteEqual_data();
    void reopenedPaletteSavesByteEqual();
    void droppedNamedOrChosenInPictureDialog();
    void saveAndHandOffBeforeAnyPicture();
    void pictureDialogPaneShowsSchemes_data();
    void pictureDialogPaneShowsSchemes();
};

void SchemeReopenTest::profileInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    // Rows that expect this value must be refused, so ProfileInteger hands back the fallback it
    // was given.
    const int fallback = -7;
    QTest::newRow("decimal") << "16777215" << 16777215;
    QTest::newRow("blanks around") << " \t255 " << 255;
    QTest::newRow("window colour reference") << "-16777201" << -16777201;
    QTest::newRow("plus sign") << "+1" << 1;
    QTest::newRow("leading zeros") << "007" << 7;
    // 0x00FF00 is 65280; a "$" prefix is hex as well.
    QTest::newRow("hex, 0x") << "0x00FF00" << 0xFF00;
    QTest::newRow("hex, dollar") << "$ff" << 255;
    // The hex digits are taken as a 32-bit pattern: 0xFF00000F minus 2^32 is -16777201, the same
    // as the decimal row above.
    QTest::newRow("hex bit pattern") << "$FF00000F" << -16777201;
    // -2^31, the smallest int, is accepted.
    QTest::newRow("smallest") << "-2147483648" << int(0x80000000u);
    // 2^31 does not fit into an int and is refused, not wrapped round.
    QTest::newRow("one past largest") << "2147483648" << fallback;
    // Refused even though its value, 1, would fit.
    QTest::newRow("eleven digits") << "00000000001" << fallback;
    QTest::newRow("digits then text") << "12abc" << fallback;
    QTest::newRow("inner blank") << "1 2" << fallback;
    QTest::newRow("empty") << "" << fallback;
    QTest::newRow("sign alone") << "-" << fallback;
    QTest::newRow("prefix alone") << "0x" << fallback;
    // 0x100000000 is 2^32, one past the largest 32-bit pattern.
    QTest::newRow("nine hex digits") << "0x100000000" << fallback;
    QTest::newRow("word") << "rot" << fallback;
}

void SchemeReopenTest::profileInteger()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(ProfileInteger(text, -7), expected);
}

void SchemeReopenTest::paletteFillsBoard_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Colours>("colours");
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("message"); // %1 is the file's path

    // Slot 2 has a colour, but its FarbeGes flag is 0, so it stays empty. The mark goes to the
    // first empty slot, 2.
    QTest::newRow("two filled, gap at 2")
        << Palette({"Farbe1=255", "FarbeGes1=1", "Farbe2=-16777201", "FarbeGes2=0", "Farbe3=65280",
                    "FarbeGes3=1"})
        << Colours{{1, 255}, {3, 65280}} << 2 << QString();
    // With no empty slot before it, the mark stays on slot 1.
    QTest::newRow("colour without its flag stays empty")
        << Palette({"Farbe1=255", "FarbeGes1=0", "Farbe2=255"}) << Colours{} << 1 << QString();
    // Only a flag whose integer value is 1 fills a slot; 2 and "yes" do not.
    QTest::newRow("flag other than 1 stays empty")
        << Palette({"Farbe1=255", "FarbeGes1=2", "Farbe2=255", "FarbeGes2=yes"}) << Colours{} << 1
        << QString();
    // Section and key names match in any case, and blanks around "=" are dropped. Values are
    // parsed as integers, so 0x0000FF gives 255 and +1 counts as the flag 1.
    QTest::newRow("names in any case, values as integers are read")
        << QByteArray("[PALETTE]\r\nfarbe1 = 0x0000FF\r\nFARBEGES1=+1\r\n") << Colours{{1, 255}}
        << 2 << QString();
    // Slots 1, 4, 7 and 9 are flagged but have no usable colour. 16777216 is one past 0xFFFFFF,
    // -16777201 is negative, slot 7 has no colour key and slot 9 has a word. One message lists all
    // four in slot order, and slot 2 with 12 is kept.
    QTest::newRow("no colour: listed once, all of them")
        << Palette({"Farbe1=16777216", "FarbeGes1=1", "Farbe2=12", "FarbeGes2=1",
                    "Farbe4=-16777201", "FarbeGes4=1", "FarbeGes7=1", "Farbe9=rot", "FarbeGes9=1"})
        << Colours{{2, 12}} << 1
        << "In %1 steht für diese Plätze keine gültige Farbe; sie bleiben leer: 1, 4, 7, 9";

    QByteArray full = "[Palette]\r\n";
    Colours all;
    // Slot n gets the colour n * 1000, so every slot's value can be told apart.
    for (int n = 1; n <= 16; ++n) {
        full += "Farbe" + QByteArray::number(n) + "=" + QByteArray::number(n * 1000) +
                "\r\nFarbeGes" + QByteArray::number(n) + "=1\r\n";
        all[n] = n * 1000;
    }
    // With no empty slot, the mark falls back to slot 1.
    QTest::newRow("all filled: mark on slot 1") << full << all << 1 << QString();
    // Other programs keep more in the same file; the palette at its top is still read.
    QTest::newRow("palette at the top of a file over 1 MB")
        << Palette({"Farbe1=255", "FarbeGes1=1"}) + QByteArray(2 << 20, ';') << Colours{{1, 255}}
        << 2 << QString();
    // A little-endian UTF-16 file with its byte order mark and CR-only line ends must still be
    // read.
    QTest::newRow("UTF-16 with lone CR line ends")
        << QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringConverter::Utf16LE)(
                                        QStringLiteral("[Palette]\rFarbe1=255\rFarbeGes1=1\r")))
        << Colours{{1, 255}} << 2 << QString();
}

void SchemeReopenTest::paletteFillsBoard()
{
    QFETCH(QByteArray, file);
    QFETCH(Colours, colours);
    QFETCH(int, mark);
    QFETCH(QString, message);
    FormFixture f;
    TForm1 &form = f.Create();
    // What was on the board before goes, whatever it was.
    Pick(form, 2, qRgb(9, 9, 9));
    Pick(form, 5, qRgb(9, 9, 9));
    form.FarbschemaClick(f.Element(2, 5));
    const QString path = Write(f, QStringLiteral("schema.tno"), file);

    QVERIFY(form.OpenSchemeFile(path));
    QCOMPARE(BoardColours(f), colours);
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        QCOMPARE(f.Element(1, it.key())->BrushColor(), FarbeAbstufen(it.value(), -15));
    // The mark lands on the first empty slot, or on slot 1 when the board is full.
    QCOMPARE(Marke, mark);
    QVERIFY(!form.Shape1->isHidden());
    QCOMPARE(form.Shape1->Pen().Style, psDot);
    // The dotted Shape1 sits 2 pixels up and to the left of the marked slot's row-1 element.
    QCOMPARE(form.Shape1->pos(), f.Element(1, mark)->pos() - QPoint(2, 2));
    // Only the row with unusable colours shows a message, and no row shows an error.
    QCOMPARE(f.dialogs.messages,
             message.isEmpty() ? QStringList() : QStringList(message.arg(path)));
    QVERIFY(f.dialogs.errors.isEmpty());
}

void SchemeReopenTest::gimpPaletteFillsBoard_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Colours>("colours");
    QTest::addColumn<QString>("message");

    // GPL lines are R G B, but board colours keep red in the low byte: 255 0 0 becomes 0x0000FF
    // and 1 2 3 becomes 0x030201. The header, Name, Columns, comment and blank lines fill no slot.
    // A name may follow after a tab or a space and may contain spaces.
    QTest::newRow("header, comments, names, CR LF")
        << QByteArray("GIMP Palette\r\nName: Test\r\nColumns: 4\r\n# Kommentar\r\n\r\n"
                      "255   0   0\tRot\r\n  0 0 255 Blau mit Leerzeichen\r\n1 2 3\r\n")
        << Colours{{1, 0x0000FF}, {2, 0xFF0000}, {3, 0x030201}} << QString();
    // A UTF-8 byte order mark before the header must not hide it.
    QTest::newRow("byte order mark before the header")
        << QByteArray("\xEF\xBB\xBFGIMP Palette\n1 2 3\n") << Colours{{1, 0x030201}} << QString();
    QTest::newRow("bad lines skipped and listed")
        << QByteArray("GIMP Palette\n256 0 0\tzu hell\n1 2\n10 20 30\n-1 0 0\n")
        << Colours{{1, 0x1E140A}}
        << "In %1 sind diese Zeilen keine gültige Farbe und wurden übersprungen: 2, 3, 5";

    // There are 20 colour lines, but only the first 16 reach the 16 slots, and the rest show no
    // message.
    QByteArray many = "GIMP Palette\n";
    Colours first16;
    for (int i = 1; i <= 20; ++i) {
        many += QByteArray::number(i) + " 0 0\tFarbe\n";
        if (i <= 16)
            first16[i] = i;
    }
    QTest::newRow("first 16 colours only") << many << first16 << QString();
    // CR-only line ends split the lines as LF does.
    QTest::newRow("lone CR line ends")
        << QByteArray("GIMP Palette\rName: Alt\r255 0 0\tRot\r1 2 3\r")
        << Colours{{1, 0x0000FF}, {2, 0x030201}} << QString();
    // A big-endian UTF-16 file with its byte order mark.
    QTest::newRow("UTF-16 with its mark")
        << QByteArray("\xFE\xFF") + QByteArray(QStringEncoder(QStringConverter::Utf16BE)(
                                        QStringLiteral("GIMP Palette\r\n10 20 30 Grün\r\n")))
        << Colours{{1, 0x1E140A}} << QString();
    // However many lines are wrong, the box lists ten and counts the rest.
    QByteArray wrong = "GIMP Palette\n";
    for (int i = 0; i < 20000; ++i)
        wrong += "x y z\n";
    wrong += "1 2 3\n";
    QTest::newRow("many bad lines: ten listed")
        << wrong << Colours{{1, 0x030201}}
        << "In %1 sind diese Zeilen keine gültige Farbe und wurden übersprungen: 2, 3, 4, 5, 6, "
           "7, 8, 9, 10, 11 … und 19990 weitere";
}

void SchemeReopenTest::gimpPaletteFillsBoard()
{
    QFETCH(QByteArray, file);
    QFETCH(Colours, colours);
    QFETCH(QString, message);
    FormFixture f;
    TForm1 &form = f.Create();
    // The upper-case suffix .GPL must still be read as a GPL palette.
    const QString path = Write(f, QStringLiteral("palette.GPL"), file);

    QVERIFY(form.OpenSchemeFile(path));
    QCOMPARE(BoardColours(f), colours);
    QCOMPARE(f.dialogs.messages,
             message.isEmpty() ? QStringList() : QStringList(message.arg(path)));
}

void SchemeReopenTest::unusableFileLeavesBoard_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // nothing: the file is not there
    QTest::addColumn<QString>("error");      // %1 is the path

    QTest::newRow("missing") << "weg.tno" << QByteArray()
                             << "Datei %1 kann nicht geöffnet werden. Die Datei wurde nicht "
                                "gefunden.";
    // An INI file with another section but no palette keys.
    QTest::newRow("no palette keys") << "anders.tno" << QByteArray("[Data]\r\nTNO=/bin/true\r\n")
                                     << "Datei %1 enthält kein Farbschema.";
    QTest::newRow("empty file") << "leer.tno" << QByteArray("")
                                << "Datei %1 enthält kein Farbschema.";
    QTest::newRow("too large") << "gross.tno" << QByteArray("sparse")
                               << "Datei %1 kann nicht geöffnet werden. Ein Farbschema wird nur "
                                  "aus Dateien bis 16 MB gelesen.";
    // Its suffix alone does not make a file a GPL palette; without the header it is refused.
    QTest::newRow("gpl without its header")
        << "bild.gpl" << QByteArray("255 0 0\tRot\n") << "Datei %1 enthält kein Farbschema.";
    QTest::newRow("folder") << "ordner.tno" << QByteArray("/")
                            << "Datei %1 kann nicht geöffnet werden. Der Pfad ist ein Ordner.";
}

void SchemeReopenTest::unusableFileLeavesBoard()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    FormFixture f;
    TForm1 &form = f.Create();
    Pick(form, 1, qRgb(1, 2, 3));
    const QString path = f.dir.filePath(name);
    // The markers "/" and "sparse" are not written. They make a folder or an oversized file
    // instead.
    if (content == "/") {
        QVERIFY(QDir().mkdir(path));
    } else if (content == "sparse") {
        // Past the size limit without writing it: a hole after the palette.
        WriteBytes(path, Palette({"Farbe1=255", "FarbeGes1=1"}));
        // (16 << 20) + 1 is 16777217 bytes, one byte over the limit.
        QVERIFY(QFile::resize(path, (qint64(16) << 20) + 1));
    } else if (!content.isNull())
        WriteBytes(path, content);
    const BoardSnapshot before = CaptureBoard(form);

    // Opened through the picture path, which must recognise scheme files and refuse these ones.
    RunHandler(form.dialogs(), [&] { form.OpenPictureFile(path); });
    QCOMPARE(f.dialogs.errors, QStringList(error.arg(path)));
    // Nothing on the board changes, and no scheme counts as opened.
    QVERIFY(CaptureBoard(form) == before);
    QVERIFY(!form.SchemeOpened);
    // The refused open adds no step to History.
    QCOMPARE(form.History.UndoCount(), 1);
}

void SchemeReopenTest::reopenedPaletteSavesByteEqual_data()
{
    QTest::addColumn<QList<int>>("filledSlots");

    QTest::newRow("empty board") << QList<int>{};
    // Slots 1 and 16 test both ends, and 4 and 5 sit next to each other after a gap.
    QTest::newRow("gaps, first and last") << QList<int>{1, 4, 5, 16};
    QTest::newRow("all sixteen") << QList<int>{1, 2,  3,  4,  5,  6,  7,  8,
                                               9, 10, 11, 12, 13, 14, 15, 16};
}

void SchemeReopenTest::reopenedPaletteSavesByteEqual()
{
    QFETCH(QList<int>, filledSlots);
    FormFixture first;
    TForm1 &picked = first.Create();
    for (const int n : filledSlots)
        Pick(picked, n, qRgb(n * 15, 255 - n, n % 2 ? 255 : 0));
    const QString original = first.dir.filePath(QStringLiteral("original.tno"));
    picked.PaletteSpeichern(original);
    // The first form is released before the second is created, so the second board holds only what
    // it read from the file.
    first.form.reset();

    FormFixture second;
    TForm1 &reopened = second.Create();
    QVERIFY(reopened.OpenSchemeFile(original));
    const QString again = second.dir.filePath(QStringLiteral("again.tno"));
    reopened.PaletteSpeichern(again);
    // Opening and saving again must give the same bytes, gaps and empty board included.
    QCOMPARE(ReadBytes(again), ReadBytes(original));

    // The same scheme travels through a GIMP palette and back.
    const QString gpl = second.dir.filePath(QStringLiteral("again.gpl"));
    // Entry 2 is the GPL palette, as saveDialogKeepsPaletteFirst fixes.
    QVERIFY(reopened.ExportScheme(gpl, 2)); // the GIMP palette entry
    FormFixture third;
    TForm1 &fromGpl = third.Create();
    QVERIFY(fromGpl.OpenSchemeFile(gpl));
    QList<TColor> expected;
    for (const int n : filledSlots)
        expected << second.Element(2, n)->BrushColor();
    // Only the values are compared. A GPL file keeps the order of the colours but not their slots,
    // so gaps close up when it is read back into slots 1, 2, 3 and so on. QMap values come in key
    // order.
    QCOMPARE(BoardColours(third).values(), expected);
}

void SchemeReopenTest::droppedNamedOrChosenInPictureDialog()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.show();
    const QString tno =
        Write(f, QStringLiteral("fallen.tno"), Palette({"Farbe1=255", "FarbeGes1=1"}));
    const QString gpl = Write(f, QStringLiteral("named.gpl"), "GIMP Palette\n0 255 0\n0 0 255\n");
    const QString chosen =
        Write(f, QStringLiteral("chosen.tno"), Palette({"Farbe3=16711680", "FarbeGes3=1"}));

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(tno)});
    // The drag enter must be accepted, or a real drop would never follow.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    QCOMPARE(f.dialogs.errors, QStringList());
    QCOMPARE(BoardColours(f), (Colours{{1, 255}}));
    // The dropped file's path is kept as the picture dialog's FileName, so the dialog starts from
    // it next time.
    QCOMPARE(form.OpenPictureDialog1.FileName, tno);

    // The GPL file replaces the board: 0 255 0 becomes 0x00FF00 and 0 0 255 becomes 0xFF0000.
    form.OpenPictureFile(gpl);
    QCOMPARE(BoardColours(f), (Colours{{1, 0x00FF00}, {2, 0xFF0000}}));

    // The picture open dialog answers with chosen.tno, which fills only slot 3.
    f.dialogs.fileAnswers << chosen;
    form.ToolButton1->click();
    QCOMPARE(BoardColours(f), (Colours{{3, 0xFF0000}}));
    QVERIFY(f.dialogs.errors.isEmpty());
    // Opening a scheme loads no picture.
    QVERIFY(!GrafikGeladen);
    QVERIFY(!form.Label1->isHidden());

    // The scheme files come after the picture entries, which stay first; the first entry
    // lists them too.
    const QStringList filters = QtNameFilters(f.dialogs.fileRequests.first().filter);
    QVERIFY(filters.first().startsWith(QStringLiteral("Alle (")));
    QVERIFY2(filters.first().endsWith(QStringLiteral(" *.tno *.gpl)")),
             qPrintable(filters.first()));
    // The last two entries are the scheme formats, in the save dialog's order.
    QCOMPARE(filters.mid(filters.size() - 2),
             QStringList({"Tintora Farbschema (*.tno)", "GIMP-Palette (*.gpl)"}));
}

void SchemeReopenTest::saveAndHandOffBeforeAnyPicture()
{
    FormFixture f;
    TForm1 &form = f.Create();
    // Before any picture or scheme, neither the save button nor the hand-off button opens a
    // dialog.
    const QString tno = Write(f, QStringLiteral("alt.tno"), Palette({"Farbe2=255", "FarbeGes2=1"}));
    form.ToolButton2Click();
    form.ToolButton5Click();
    QVERIFY(f.dialogs.fileRequests.isEmpty());

    // Once a scheme is opened, both buttons work without a picture.
    QVERIFY(form.OpenSchemeFile(tno));
    const QString saved = f.dir.filePath(QStringLiteral("neu.tno"));
    f.dialogs.fileAnswers << saved;
    form.ToolButton2Click();
    QVERIFY(ReadBytes(saved).contains("Farbe2=255\r\nFarbeGes2=1\r\n"));

    // The editor path is set, and the temp environment variable points at the fixture folder for
    // this one click, then is removed again.
    TintoraPfad = QStringLiteral("/usr/bin/editor");
    qputenv("temp", QFile::encodeName(f.dir.path()));
    form.ToolButton5Click();
    qunsetenv("temp");
    // The fixture records the program start. There must be exactly one, and its argument must name
    // a file holding the scheme.
    QCOMPARE(f.starts.size(), size_t(1));
    QVERIFY(ReadBytes(f.starts.front().argument).contains("Farbe2=255\r\nFarbeGes2=1\r\n"));
}

QTEST_MAIN(SchemeReopenTest)
void SchemeReopenTest::pictureDialogPaneShowsSchemes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("caption");
    QTest::newRow("palette file") << "zwei.tno"
                                  << Palette({"Farbe1=255", "FarbeGes1=1", "Farbe4=65280",
                                              "FarbeGes4=1"})
                                  << "Farbschema mit 2 Farben";
    QTest::newRow("GIMP palette") << "drei.gpl"
                                  << QByteArray("GIMP Palette\n0 255 0\n0 0 255\n1 2 3\n")
                                  << "Farbschema mit 3 Farben";
}

void SchemeReopenTest::pictureDialogPaneShowsSchemes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, caption);
    FormFixture f;
    TForm1 &form = f.Create();
    // MakePreview with no parent gives a FilePreview owned by made; it must be a
    // PicturePreviewPane.
    const std::unique_ptr<FilePreview> made(form.OpenPictureDialog1.MakePreview(nullptr));
    auto *pane = qobject_cast<PicturePreviewPane *>(made.get());
    QVERIFY(pane);
    // The spy is made before ShowFile, so a Shown sent at any time afterwards is caught. wait()
    // turns the event loop until it comes.
    QSignalSpy shown(pane, &PicturePreviewPane::Shown);
    pane->ShowFile(Write(f, name, bytes));
    QVERIFY(shown.wait());
    // The caption counts the colours: two flagged slots, or three GPL lines.
    QCOMPARE(pane->Caption(), caption);
    QVERIFY(!pane->Picture().isNull());
}

#include "tst_schemereopen.moc"
