/*
 * Tests saving the palette through PaletteSpeichern and the ToolButton2 save command. A new file
 * gets a [Palette] section with one value line and one filled flag for each of 16 slots; NewFile
 * builds that expected text. An existing file is updated in place: the section and keys are
 * matched regardless of case, and other sections, comments and keys stay. The save command asks
 * through the save dialog, remembers the chosen name and reports errors for paths that cannot be
 * written.
 */
#include "picture/view/timage.h"
#include "support/files.h"
#include "support/formfixture.h"

#include <QFile>
#include <QTest>

#include <QToolButton>
#include <sys/stat.h>

using Picks = QList<QPair<int, QRgb>>;

namespace {

// filled maps a slot number to its stored value. Other slots get -16777201 with FarbeGes 0; filled
// ones get the given value with FarbeGes 1.
QByteArray NewFile(const QMap<int, int> &filled)
{
    QByteArray text = "[Palette]\r\n";
    for (int n = 1; n <= 16; ++n) {
        const bool isFilled = filled.contains(n);
        text += "Farbe" + QByteArray::number(n) + "=" +
                QByteArray::number(isFilled ? filled[n] : -16777201) + "\r\n";
        text += "FarbeGes" + QByteArray::number(n) + "=" + (isFilled ? "1" : "0") + "\r\n";
    }
    return text;
}

} // namespace

class PaletteTest : public QObject {
    Q_OBJECT
private slots:
    void newFile_data();
    void newFile();
    void existingFileUpdatedInPlace();
    void saveCommandAsksForAName();
    void saveBeforeAnyPictureDoesNothing();
    void cancelledSaveWritesNothing();
    void failedWriteKeepsOldFile();
    void pipeChosenAsTargetRefused();
};

void PaletteTest::newFile_data()
{
    QTest::addColumn<Picks>("picks");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("all empty") << Picks{} << NewFile({});
    // Red lands in the low byte, so qRgb(255, 0, 0) is stored as 255.
    QTest::newRow("pure red in 1") << Picks{{1, qRgb(255, 0, 0)}} << NewFile({{1, 255}});
    QTest::newRow("white in 16") << Picks{{16, qRgb(255, 255, 255)}} << NewFile({{16, 16777215}});
    // qRgb(1, 2, 3) is stored as 0x030201, with red in the low byte and blue in the high byte.
    QTest::newRow("blue-green in 7, raw colour not the frame")
        << Picks{{7, qRgb(1, 2, 3)}} << NewFile({{7, 0x030201}});
}

void PaletteTest::newFile()
{
    QFETCH(Picks, picks);
    QFETCH(QByteArray, expected);
    FormFixture f;
    TForm1 &form = f.Create();
    for (const auto &[slot, colour] : picks)
        Pick(form, slot, colour);

    const QString path = f.dir.filePath(QStringLiteral("neu.tno"));
    form.PaletteSpeichern(path);
    QCOMPARE(ReadBytes(path), expected);
    // One header line plus two lines for each of the 16 slots gives 33 line ends.
    QCOMPARE(expected.count("\r\n"), 33);
}

void PaletteTest::existingFileUpdatedInPlace()
{
    FormFixture f;
    TForm1 &form = f.Create();
    Pick(form, 3, qRgb(0, 0, 255));
    const QString path = f.dir.filePath(QStringLiteral("alt.tno"));
    // The existing file has a comment, another section, a lowercase [palette] with a lowercase
    // key, an extra key, a blank line and a following section.
    WriteBytes(path, "; mein Schema\r\n[Info]\r\nName=Herbst\r\n[palette]\r\nfarbe3=1\r\n"
                     "Extra=ja\r\n\r\n[Rest]\r\nx=1\r\n");

    form.PaletteSpeichern(path);
    const QByteArray after = ReadBytes(path);
    // The lowercase names keep their spelling and farbe3 is overwritten in place: blue qRgb(0, 0,
    // 255) gives 16711680. The missing keys follow Extra, before the blank line.
    QVERIFY(after.startsWith(
        "; mein Schema\r\n[Info]\r\nName=Herbst\r\n[palette]\r\nfarbe3=16711680\r\n"
        "Extra=ja\r\nFarbe1=-16777201\r\nFarbeGes1=0\r\nFarbe2=-16777201\r\n"));
    QVERIFY(after.endsWith("FarbeGes16=0\r\n\r\n[Rest]\r\nx=1\r\n"));
    // Exactly one match shows no second Farbe3 key was added next to farbe3.
    QCOMPARE(after.count("arbe3="), 1);
    QVERIFY(after.contains("FarbeGes3=1\r\n"));
}

void PaletteTest::saveCommandAsksForAName()
{
    FormFixture f;
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    Pick(form, 1, qRgb(255, 0, 0));
    const QString path = f.dir.filePath(QStringLiteral("schema.tno"));
    f.dialogs.fileAnswers << path;
    form.dlSave.InitialDir = f.dir.path();

    form.ToolButton2->click();
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    const FileDialogRequest &request = f.dialogs.fileRequests.first();
    QCOMPARE(request.kind, FileDialogRequest::Save);
    // The filter is separated by '|'; its first two fields are the description and the pattern.
    QCOMPARE(request.filter.section(QLatin1Char('|'), 0, 1),
             QStringLiteral("Tintora Farbschema|*.tno"));
    QCOMPARE(request.defaultExt, QStringLiteral("tno"));
    QVERIFY(!request.makePreview);
    QCOMPARE(request.initialDir, f.dir.path());
    QCOMPARE(ReadBytes(path), NewFile({{1, 255}}));
    // After a save, the dialog remembers the chosen name; the hand-off leaves it empty.
    QCOMPARE(form.dlSave.FileName, path);
}

void PaletteTest::saveBeforeAnyPictureDoesNothing()
{
    FormFixture f;
    TForm1 &form = f.Create();
    form.Image1MouseDown(1, 1); // fills slot 1 with white from the blank picture
    // GrafikGeladen is still false, so the save command returns before asking, even though slot 1
    // is filled.
    form.ToolButton2Click();
    QVERIFY(f.dialogs.fileRequests.isEmpty());
}

void PaletteTest::cancelledSaveWritesNothing()
{
    FormFixture f;
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    f.dialogs.fileAnswers << std::nullopt;
    form.ToolButton2Click();
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    // A cancelled dialog leaves the name empty and reports no error.
    QVERIFY(form.dlSave.FileName.isEmpty());
    QVERIFY(f.dialogs.errors.isEmpty());
}

void PaletteTest::failedWriteKeepsOldFile()
{
    FormFixture f;
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    Pick(form, 1, qRgb(255, 0, 0));
    // A path below a regular file cannot be written, not even by root.
    const QString blocker = f.dir.filePath(QStringLiteral("datei"));
    WriteBytes(blocker, "kein Ordner");
    const QString path = blocker + QStringLiteral("/schema.tno");
    f.dialogs.fileAnswers << path;

    form.ToolButton2->click();
    QCOMPARE(
        f.dialogs.errors,
        QStringList{QStringLiteral("In %1 kann nicht geschrieben werden. Ein Teil des Pfades ist "
                                   "kein Ordner.")
                        .arg(path)});
    QCOMPARE(ReadBytes(blocker), QByteArray("kein Ordner"));
    // The chosen colour stays in slot 1 after the failed write.
    QVERIFY(f.Filled(1));
}

void PaletteTest::pipeChosenAsTargetRefused()
{
    FormFixture f;
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    const QString path = f.dir.filePath(QStringLiteral("schema.tno"));
    // mkfifo puts a named pipe where the file should go. Opening a pipe for writing blocks until
    // something reads it, so the save must refuse it.
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    f.dialogs.fileAnswers << path;

    form.ToolButton2->click();
    QCOMPARE(f.dialogs.errors,
             QStringList{QStringLiteral("In %1 kann nicht geschrieben werden. Der Pfad ist eine "
                                        "Pipe, keine Datei.")
                             .arg(path)});
    // The pipe is left in place and was not replaced by a regular file.
    QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
}

// A full application is needed because the form has widgets.
QTEST_MAIN(PaletteTest)
#include "tst_palette.moc"
