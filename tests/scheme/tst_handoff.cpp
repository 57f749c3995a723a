/*
 * Tests the hand-off behind ToolButton5. It writes the palette to farbschema.tno in the folder
 * named by the "temp" environment variable, then starts the program at TintoraPfad with that file
 * as its one argument. FormFixture records messages, file requests, errors and starts; replacing
 * services.startProgram with StartProgram runs a real process instead. The globals GrafikGeladen
 * and TintoraPfad are set after Create. Nothing happens while GrafikGeladen is false. An empty
 * TintoraPfad first shows Question and then a file request. A failed or refused start clears the
 * path.
 */
#include "picture/view/timage.h"
#include "platform/launcher.h"
#include "support/files.h"
#include "support/formfixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>

namespace {

// Compared exactly, including the CRLF line breaks, against the message shown before the file
// request.
const QString Question =
    QStringLiteral("Der Pfad zu Korvalin Tintora wurde bislang nicht angegeben.\r\n\r\n"
                   "Bitte geben Sie den Pfad nun an.");

// The temporary folder the hand-off writes to, set for the time of one test.
class TempVariable {
public:
    // Keeps the previous value of "temp" so the destructor can put it back when the test ends.
    explicit TempVariable(const QString &folder) : old_(qgetenv("temp"))
    {
        qputenv("temp", QFile::encodeName(folder));
    }
    ~TempVariable() { qputenv("temp", old_); }

private:
    QByteArray old_;
};

} // namespace

class HandoffTest : public QObject {
    Q_OBJECT
private slots:
    void nothingBeforeAPicture();
    void firstUseAsksAndCancelStartsNothing();
    void firstUseAsksThenStartsWithPalette();
    void knownPathDoesNotAsk();
    void editorGetsExactlyOneArgument();
    void plantedLinkIsNotFollowed();
    void failedStartForgetsThePath();
    void refusedEditorIsNamedAndForgotten();
    void unwritablePaletteStopsBeforeStart();
};

void HandoffTest::nothingBeforeAPicture()
{
    FormFixture f;
    TForm1 &form = f.Create();
    // GrafikGeladen is never set here, so the click must show nothing, ask nothing and start
    // nothing.
    form.ToolButton5->click();
    QVERIFY(f.dialogs.messages.isEmpty());
    QVERIFY(f.dialogs.fileRequests.isEmpty());
    QVERIFY(f.starts.empty());
}

void HandoffTest::firstUseAsksAndCancelStartsNothing()
{
    FormFixture f;
    TempVariable temp(f.dir.path());
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    // A nullopt answer acts as a cancelled file dialog.
    f.dialogs.fileAnswers << std::nullopt;

    form.ToolButton5->click();
    QCOMPARE(f.dialogs.messages, QStringList{Question});
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    // An empty filter lets any file be chosen as the program.
    QVERIFY(f.dialogs.fileRequests.first().filter.isEmpty());
    QVERIFY(f.starts.empty());
    // Cancelling happens before the palette is written, so the folder stays empty and no path is
    // remembered.
    QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("farbschema.tno"))));
    QVERIFY(TintoraPfad.isEmpty());
}

void HandoffTest::firstUseAsksThenStartsWithPalette()
{
    FormFixture f;
    TempVariable temp(f.dir.path());
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    // The chosen path becomes TintoraPfad. The fixture's default launcher only records the program
    // and its argument.
    f.dialogs.fileAnswers << QStringLiteral("/opt/tintora/tintora");

    form.ToolButton5->click();
    QCOMPARE(TintoraPfad, QStringLiteral("/opt/tintora/tintora"));
    QCOMPARE(f.starts.size(), size_t(1));
    const QString palette = f.dir.filePath(QStringLiteral("farbschema.tno"));
    QCOMPARE(f.starts[0].program, TintoraPfad);
    QCOMPARE(f.starts[0].argument, palette);
    // A new palette starts with the section header and slot 1 unfilled.
    QVERIFY(ReadBytes(palette).startsWith("[Palette]\r\nFarbe1=-16777201\r\nFarbeGes1=0\r\n"));
    // The hand-off is not a save: the save dialog's file name stays empty.
    QVERIFY(form.dlSave.FileName.isEmpty());
}

void HandoffTest::knownPathDoesNotAsk()
{
    FormFixture f;
    TempVariable temp(f.dir.path());
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    TintoraPfad = QStringLiteral("/opt/tintora/tintora");
    form.ToolButton5->click();
    // Both clicks start at once because the path is remembered, so no message appears.
    form.ToolButton5->click();
    QVERIFY(f.dialogs.messages.isEmpty());
    QCOMPARE(f.starts.size(), size_t(2));
}

void HandoffTest::editorGetsExactlyOneArgument()
{
    FormFixture f;
    // The spaces, quotes and $( ) in the folder name would change the recorded output if the
    // argument were split or expanded by a shell.
    const QString folder = f.dir.filePath(QStringLiteral("Eigene Dateien/temp 'x' $(y)"));
    QVERIFY(QDir().mkpath(folder));
    TempVariable temp(folder);
    const QString record = f.dir.filePath(QStringLiteral("args.txt"));
    const QString editor = f.dir.filePath(QStringLiteral("fake editor.sh"));
    {
        QFile script(editor);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes the argument count and each argument on its own line to a .part file,
        // then renames it. The record therefore only appears once it is complete.
        script.write("#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" +
                     QFile::encodeName(record) + ".part\"\nmv \"" + QFile::encodeName(record) +
                     ".part\" \"" + QFile::encodeName(record) + "\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // The real launcher replaces the recorder, so the script actually runs.
    f.services.startProgram = StartProgram;
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    TintoraPfad = editor;

    form.ToolButton5->click();
    QVERIFY(f.dialogs.errors.isEmpty());
    // The program runs on its own, so the test polls for the record for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    const QString palette = QDir(folder).filePath(QStringLiteral("farbschema.tno"));
    // "1" followed by the full palette path shows the program got exactly one argument, unsplit.
    QCOMPARE(QString::fromUtf8(ReadBytes(record)), QStringLiteral("1\n%1\n").arg(palette));
    QVERIFY(QFile::exists(palette));
}

void HandoffTest::plantedLinkIsNotFollowed()
{
    FormFixture f;
    TempVariable temp(f.dir.path());
    const QString victim = f.dir.filePath(QStringLiteral("wichtig.txt"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("bleibt");
    }
    // farbschema.tno already exists as a symbolic link to another file. The hand-off must report
    // one error, start nothing and leave the linked file's content as it was.
    QVERIFY(QFile::link(victim, f.dir.filePath(QStringLiteral("farbschema.tno"))));
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    TintoraPfad = QStringLiteral("/opt/tintora/tintora");

    form.ToolButton5->click();
    QCOMPARE(ReadBytes(victim), QByteArray("bleibt"));
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY(f.starts.empty());
}

void HandoffTest::failedStartForgetsThePath()
{
    FormFixture f;
    TempVariable temp(f.dir.path());
    // Makes the fixture's launcher report a failed start.
    f.startSucceeds = false;
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    TintoraPfad = QStringLiteral("/nirgends/tintora");

    form.ToolButton5->click();
    QCOMPARE(f.dialogs.errors,
             QStringList{QStringLiteral(
                 "Korvalin Tintora konnte nicht gestartet werden: /nirgends/tintora.")});
    QVERIFY(TintoraPfad.isEmpty());

    // The next use asks again.
    f.dialogs.fileAnswers << std::nullopt;
    // TintoraPfad was cleared, so this click shows Question again; the nullopt answer cancels it.
    form.ToolButton5->click();
    QCOMPARE(f.dialogs.messages, QStringList{Question});
}

// A folder chosen as the editor: the launcher says what is wrong, and the next use asks.
void HandoffTest::refusedEditorIsNamedAndForgotten()
{
    FormFixture f;
    TempVariable temp(f.dir.path());
    // The real launcher inspects the target, which is what produces the message about a folder.
    f.services.startProgram = StartProgram;
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    const QString folder = f.dir.filePath(QStringLiteral("Tintora"));
    QVERIFY(QDir().mkpath(folder));
    TintoraPfad = folder;

    form.ToolButton5->click();
    QCOMPARE(f.dialogs.errors,
             QStringList{QStringLiteral("%1 ist ein Ordner und kein Programm.").arg(folder)});
    QVERIFY(TintoraPfad.isEmpty());
}

void HandoffTest::unwritablePaletteStopsBeforeStart()
{
    FormFixture f;
    const QString blocker = f.dir.filePath(QStringLiteral("datei"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    TempVariable temp(blocker);
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    // TintoraPfad is empty, so the program is asked for first; the write fails only afterwards.
    f.dialogs.fileAnswers << QStringLiteral("/opt/tintora/tintora");

    form.ToolButton5->click();
    QCOMPARE(f.dialogs.errors,
             QStringList{
                 QStringLiteral("In %1/farbschema.tno kann nicht geschrieben werden. Ein Teil des "
                                "Pfades ist kein Ordner.")
                     .arg(blocker)});
    QVERIFY(f.starts.empty());
    // A path chosen before the failure stays.
    QCOMPARE(TintoraPfad, QStringLiteral("/opt/tintora/tintora"));
}

// A full application is used because the form creates widgets.
QTEST_MAIN(HandoffTest)
#include "tst_handoff.moc"
