/*
 * Checks that the form writes each scheme format correctly. The board's slots are filled through
 * the fixture, then either ExportScheme is called with a save-dialog entry number or ToolButton2
 * is clicked. The file is read back byte for byte, or through ReadWithPython, which the tests
 * treat as a reader outside the program. The save dialog is answered from the fixture's queued
 * fileAnswers and filterAnswers. Its recorded requests, messages and errors are what the tests
 * check. The entry number, not the typed suffix, chooses the format, so the filter order is pinned
 * down here too.
 */
#include "picture/view/timage.h"
#include "scheme/schemeexporter.h"
#include "scheme/schemeformats.h"
#include "support/files.h"
#include "support/formfixture.h"
#include "support/palettereader.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using Picks = QList<QPair<int, QRgb>>;

namespace {

// The save dialog's entry (1 = the first) that writes files of this suffix.
int EntryFor(const TForm1 &form, const QString &fileName)
{
    // For "schema.gpl" the pattern is "(*.gpl)". Matching only the end of an entry skips the label
    // in front of it.
    const QString pattern = QStringLiteral("(*.%1)").arg(QFileInfo(fileName).suffix());
    // QtNameFilters gives one string per dialog entry, in the order checked by
    // saveDialogKeepsPaletteFirst.
    const QStringList entries = QtNameFilters(form.dlSave.Filter);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Entries count from 1: a match at index 2, the "(*.ase)" entry, returns 3.
        if (entries[i].endsWith(pattern))
            return int(i) + 1;
    }
    // 0 means no entry writes this suffix.
    return 0;
}

// Three slots with a gap, channel values at both ends and one that no float rounds away.
const Picks Sample = {{1, qRgb(255, 0, 0)}, {3, qRgb(0, 128, 255)}, {16, qRgb(1, 254, 77)}};

} // namespace

// Each slot with a _data partner runs once per row that its _data method adds, fetching the
// columns by name.
class SchemeExportTest : public QObject {
    Q_OBJECT
private slots:
    void independentReaderSeesTheScheme_data();
    void independentReaderSeesTheScheme();
    void textFormatsExactly_data();
    void textFormatsExactly();
    void formatFollowsChosenEntry_data();
    void formatFollowsChosenEntry();
    void exportsAskBeforeReplacing_data();
    void exportsAskBeforeReplacing();
    void saveDialogKeepsPaletteFirst();
    void failedExportKeepsOldFile();
};

void SchemeExportTest::independentReaderSeesTheScheme_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<Picks>("picks");
    QTest::addColumn<QString>("expected");

    // The named formats call each colour "Farbe" plus its slot number. Slots 1, 3 and 16 keep
    // their numbers, so the gap is visible instead of being renumbered 1, 2, 3.
    const QString named =
        QStringLiteral("Farbe 1\t255 0 0\nFarbe 3\t0 128 255\nFarbe 16\t1 254 77\n");
    QTest::newRow("gpl") << "gpl" << Sample << named;
    QTest::newRow("ase") << "ase" << Sample << named;
    QTest::newRow("soc") << "soc" << Sample << named;
    // CSS names are lower case and joined by hyphens, as custom properties are.
    QTest::newRow("css") << "css" << Sample
                         << "--farbe-1\t255 0 0\n--farbe-3\t0 128 255\n--farbe-16\t1 254 77\n";
    // The text list has no names, so each line the reader gives back starts with an empty name
    // before the tab.
    QTest::newRow("txt") << "txt" << Sample << "\t255 0 0\n\t0 128 255\n\t1 254 77\n";
    // An empty board must still give a file the reader accepts, one that has no colours in it.
    QTest::newRow("ase, empty scheme") << "ase" << Picks{} << "";
    QTest::newRow("soc, empty scheme") << "soc" << Picks{} << "";
    QTest::newRow("gpl, empty scheme") << "gpl" << Picks{} << "";
}

void SchemeExportTest::independentReaderSeesTheScheme()
{
    QFETCH(QString, format);
    QFETCH(Picks, picks);
    QFETCH(QString, expected);
    FormFixture f;
    TForm1 &form = f.Create();
    // Only the listed slots are filled; all others stay empty and are left out of the export.
    for (const auto &[slot, colour] : picks)
        Pick(form, slot, colour);

    const QString path = f.dir.filePath(QStringLiteral("schema.") + format);
    // ExportScheme chooses the format by entry, not by file name, so the entry comes from the
    // suffix here.
    QVERIFY(form.ExportScheme(path, EntryFor(form, path)));
    QCOMPARE(ReadWithPython(format, path), expected);
}

void SchemeExportTest::textFormatsExactly_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("expected");

    // The Name line comes from the file name without its suffix. Each channel is right-aligned to
    // three places, so 0 is written as "  0" and 77 as " 77".
    QTest::newRow("gpl: header, name from the file, aligned columns")
        << "Herbst.gpl"
        << QByteArray("GIMP Palette\nName: Herbst\nColumns: 4\n#\n"
                      "255   0   0\tFarbe 1\n  0 128 255\tFarbe 3\n  1 254  77\tFarbe 16\n");
    // CSS writes lower-case hex: (0, 128, 255) gives #0080ff.
    QTest::newRow("css: lower-case custom properties")
        << "farben.css"
        << QByteArray(":root {\n  --farbe-1: #ff0000;\n  --farbe-3: #0080ff;\n"
                      "  --farbe-16: #01fe4d;\n}\n");
    // The colour list writes upper-case hex: (1, 254, 77) gives #01FE4D.
    QTest::newRow("txt: upper-case hex, one a line")
        << "liste.txt" << QByteArray("#FF0000\n#0080FF\n#01FE4D\n");
}

void SchemeExportTest::textFormatsExactly()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, expected);
    FormFixture f;
    TForm1 &form = f.Create();
    for (const auto &[slot, colour] : Sample)
        Pick(form, slot, colour);

    const QString path = f.dir.filePath(fileName);
    QVERIFY(form.ExportScheme(path, EntryFor(form, path)));
    // The whole file is compared, so line ends (LF here) and the final newline count too.
    QCOMPARE(ReadBytes(path), expected);
}

void SchemeExportTest::formatFollowsChosenEntry_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QByteArray>("startsWith");

    // The palette entry writes INI-style text with CR LF line ends.
    QTest::newRow("palette entry, .tno") << "a.tno" << 1 << QByteArray("[Palette]\r\n");
    // The chosen entry decides; a suffix typed for another format changes nothing.
    QTest::newRow("palette entry, typed .gpl") << "a.gpl" << 1 << QByteArray("[Palette]\r\n");
    QTest::newRow("palette entry, typed .txt") << "liste.txt" << 1 << QByteArray("[Palette]\r\n");
    // The entry decides even when the typed suffix is the palette's own suffix in upper case.
    QTest::newRow("gpl entry, typed .TNO") << "a.TNO" << 2 << QByteArray("GIMP Palette\n");
    QTest::newRow("txt entry, typed .css") << "a.css" << 6 << QByteArray("#FF0000\n");
    // ASE is binary; its files start with the signature "ASEF".
    QTest::newRow("ase entry, no suffix") << "a" << 3 << QByteArray("ASEF");
    // SOC output is XML.
    QTest::newRow("soc entry, other suffix") << "a.xml" << 4 << QByteArray("<?xml");
    QTest::newRow("css entry, other suffix") << "a.farben" << 5 << QByteArray(":root {\n");
    QTest::newRow("palette entry, other suffix") << "a.farben" << 1 << QByteArray("[Palette]");
    QTest::newRow("txt entry") << "a.txt" << 6 << QByteArray("#FF0000\n");
}

void SchemeExportTest::formatFollowsChosenEntry()
{
    QFETCH(QString, fileName);
    QFETCH(int, entry);
    QFETCH(QByteArray, startsWith);
    FormFixture f;
    TForm1 &form = f.Create();
    // Before any picture or scheme, the save button asks nothing (see
    // saveAndHandOffBeforeAnyPicture), so this global is set first.
    GrafikGeladen = true;
    Pick(form, 1, qRgb(255, 0, 0));
    const QString path = f.dir.filePath(fileName);
    // The fixture hands this path and this entry to the click's save request, in the order they
    // are queued.
    f.dialogs.fileAnswers << path;
    f.dialogs.filterAnswers << entry;

    form.ToolButton2->click();
    QVERIFY(f.dialogs.errors.isEmpty());
    // On failure, the first 40 bytes are printed to show which format was written instead.
    QVERIFY2(ReadBytes(path).startsWith(startsWith), ReadBytes(path).left(40).constData());
    // The dialog keeps both the name and the entry, so the next save starts from them.
    QCOMPARE(form.dlSave.FileName, path);
    QCOMPARE(form.dlSave.FilterIndex, entry);
}

void SchemeExportTest::saveDialogKeepsPaletteFirst()
{
    FormFixture f;
    TForm1 &form = f.Create();
    // This order fixes the entry numbers the other tests pass: 1 palette, 2 GPL, 3 ASE, 4 SOC, 5
    // CSS, 6 colour list.
    QCOMPARE(QtNameFilters(form.dlSave.Filter),
             QStringList({"Tintora Farbschema (*.tno)", "GIMP-Palette (*.gpl)",
                          "Adobe Swatch Exchange (*.ase)", "LibreOffice-Palette (*.soc)",
                          "CSS-Variablen (*.css)", "Farbliste (*.txt)"}));
    // A name typed without a suffix gets "tno".
    QCOMPARE(form.dlSave.DefaultExt, QStringLiteral("tno"));
}

void SchemeExportTest::failedExportKeepsOldFile()
{
    FormFixture f;
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    Pick(form, 1, qRgb(255, 0, 0));
    // A plain file stands where the path needs a folder, so creating blocker/schema.gpl must fail.
    const QString blocker = f.dir.filePath(QStringLiteral("datei"));
    WriteBytes(blocker, "kein Ordner");
    const QString path = blocker + QStringLiteral("/schema.gpl");
    f.dialogs.fileAnswers << path;
    f.dialogs.filterAnswers << 2;

    form.ToolButton2->click();
    // Exactly one error is shown, naming the full target path and the reason.
    QCOMPARE(f.dialogs.errors,
             QStringList(QStringLiteral("In %1 kann nicht geschrieben werden. Ein Teil des Pfades "
                                        "ist kein Ordner.")
                             .arg(path)));
    // The file in the way keeps its bytes.
    QCOMPARE(ReadBytes(blocker), QByteArray("kein Ordner"));
    // Slot 1 is still filled: a failed export leaves the board as it was.
    QVERIFY(f.Filled(1));
}

void SchemeExportTest::exportsAskBeforeReplacing_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("asks");
    // The palette entry merges into an existing file, so it must not ask; the others replace the
    // file and must ask first.
    QTest::newRow("palette file merges") << 1 << false;
    QTest::newRow("GIMP palette") << 2 << true;
    QTest::newRow("colour list") << 6 << true;
}

void SchemeExportTest::exportsAskBeforeReplacing()
{
    QFETCH(int, entry);
    QFETCH(bool, asks);
    FormFixture f;
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    Pick(form, 1, qRgb(255, 0, 0));
    const QString path = f.dir.filePath(QStringLiteral("eigene.gpl"));
    // A file already exists at the target, and its content must survive every row.
    WriteBytes(path, "GIMP Palette\nName: meine\n");
    // What the program asks the dialog for, then the real dialog run on that request.
    f.dialogs.fileAnswers << std::nullopt;
    form.ToolButton2->click();
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    FileDialogRequest request = f.dialogs.fileRequests.first();
    // The program must ask the dialog to confirm overwriting; whether it really asks then depends
    // on the entry.
    QVERIFY(request.confirmOverwrite);
    request.fileName = path;
    const std::unique_ptr<QFileDialog> dialog = CreateFileDialog(request);
    // Entry numbers count from 1, while the filter list counts from 0.
    dialog->selectNameFilter(QtNameFilters(request.filter).at(entry - 1));
    // selectNameFilter alone emits no signal, so filterSelected is emitted by hand, as if a user
    // had chosen the entry.
    emit dialog->filterSelected(dialog->selectedNameFilter());
    dialog->selectFile(path);

    // "Nein" to the question, if one comes, keeps the dialog open and the file as it was.
    // The dialog is the timer's context: where no question came, the timer dies with it
    // instead of firing later into a finished test.
    QStringList questions;
    // A zero delay runs the lambda only once an event loop is turning. Here that is the question
    // box's own loop, entered from inside accept.
    QTimer::singleShot(0, dialog.get(), [&questions] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            questions << box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    // DirectConnection runs accept at once on this thread, so any question has opened and been
    // answered before the checks below.
    QVERIFY(QMetaObject::invokeMethod(dialog.get(), "accept", Qt::DirectConnection)); // "Speichern"
    QCOMPARE(questions.size(), asks ? 1 : 0);
    if (asks)
        QVERIFY2(questions.first().contains(QStringLiteral("eigene.gpl")),
                 qPrintable(questions.first()));
    // After "Nein" the dialog is not accepted; with no question it accepts.
    QCOMPARE(dialog->result() == QDialog::Accepted, !asks);
    // Only the dialog ran here, not the export, so the file stays as it was in every row.
    QCOMPARE(ReadBytes(path), QByteArray("GIMP Palette\nName: meine\n"));
}

QTEST_MAIN(SchemeExportTest)
#include "tst_schemeexport.moc"
