/*
 * Tests the launcher that starts an outside program on a palette file: plain executables, desktop
 * entries, paths it must refuse, and Windows programs run through wine. Most cases write small
 * /bin/sh scripts into a temporary folder that record the arguments they got. The child runs on
 * its own, so each such test polls for the record file. Refusals are expected as a thrown
 * EImgError whose message names the path. The wine cases change PATH and put it back before any
 * check that could end the test early.
 */
#include "platform/error.h"
#include "platform/launcher.h"
#include "platform/windowsprogram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each test has a _data companion whose rows QtTest hands to it one by one through QFETCH.
class TestLauncher : public QObject {
    Q_OBJECT

private slots:
    void argumentArrivesVerbatim_data();
    void argumentArrivesVerbatim();
    void missingProgram_data();
    void missingProgram();
    void desktopEntryGetsTheFile_data();
    void desktopEntryGetsTheFile();
    void refusedWithThePath_data();
    void refusedWithThePath();
    void windowsProgramByHeader_data();
    void windowsProgramByHeader();
    void wineStartsOnlyAfterWinepath_data();
    void wineStartsOnlyAfterWinepath();
};

namespace {

// A fake editor that records how many arguments it got and each of them on its own
// line, then moves the record into place so the test never reads half of it.
bool WriteRecorder(const QString &program, const QString &record, const QString &workDir)
{
    QFile script(program);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // The script changes into workDir, so any command slipped in through an argument would create
    // its files there, where a test can look for them. "$#" is written first, so an empty argument
    // still shows as a count of 1 followed by an empty line. The paths are put inside single
    // quotes, so they must not contain one.
    script.write("#!/bin/sh\ncd '" + QFile::encodeName(workDir) + "'\nout='" +
                 QFile::encodeName(record) +
                 "'\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                 " > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    script.close();
    // Only the owner bits are set, and the execute bit among them is what lets the script be
    // started at all.
    return QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure QVERIFY returns from this helper only, so the calling test goes on and fails at a
    // later check.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The smallest header that makes a Windows program: "MZ", e_lfanew at 0x3C, the signature.
QByteArray PeHeader(quint32 signatureAt = 0x80)
{
    // 0x100 zero bytes leave room for the default signature at 0x80. e_lfanew is written
    // little-endian at 0x3C.
    QByteArray bytes(0x100, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    qToLittleEndian<quint32>(signatureAt, bytes.data() + 0x3C);
    // When the four signature bytes do not fit, as with 0x1000, e_lfanew still holds the offset
    // but no signature is placed, giving a header that points past the end.
    if (signatureAt + 4 <= quint32(bytes.size()))
        bytes.replace(signatureAt, 4, QByteArray("PE\0\0", 4));
    return bytes;
}

} // namespace

void TestLauncher::argumentArrivesVerbatim_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("argument");

    QTest::newRow("plain") << QStringLiteral("editor") << QStringLiteral("/tmp/farbschema.tno");
    QTest::newRow("blanks in both paths") << QStringLiteral("Eigene Programme/Farb Editor")
                                          << QStringLiteral("/tmp/Temp Ordner/farbschema.tno");
    // Through a shell, each of these would split the argument or run extra commands. The test
    // checks that no INJECTED file appears.
    QTest::newRow("quotes and command substitution")
        << QStringLiteral("editor")
        << QStringLiteral("\"a b\" 'c' $(touch INJECTED) `touch INJECTED`; touch INJECTED");
    // An empty argument must still arrive as one argument, recorded as "1" and an empty line.
    QTest::newRow("empty argument") << QStringLiteral("editor") << QString();
}

// The fake editor records how many arguments it got and each of them on its own
// line, then moves the record into place so the test never reads half of it.
void TestLauncher::argumentArrivesVerbatim()
{
    QFETCH(QString, folder);
    QFETCH(QString, argument);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder may contain blanks, so the program path handed to StartProgram contains them too.
    const QString programDir = dir.filePath(folder);
    QVERIFY(QDir().mkpath(programDir));
    const QString record = dir.filePath(QStringLiteral("record of args"));
    const QString program = programDir + QStringLiteral("/editor.sh");
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ncd '" + QFile::encodeName(dir.path()) + "'\nout='" +
                     QFile::encodeName(record) +
                     "'\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                     " > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    }
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // StartProgram reports the start. The record appears only once the script has run, so it is
    // polled for up to 10 seconds.
    QVERIFY(StartProgram(program, argument));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 10000);

    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // For the "plain" row the record must read exactly "1\n/tmp/farbschema.tno\n".
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("1\n") + argument + '\n');
    // The script ran in dir, so an injected touch would have left INJECTED there.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("INJECTED"))));
}

void TestLauncher::missingProgram_data()
{
    QTest::addColumn<QString>("program");
    // Both an empty name and a path that does not exist must make StartProgram return false rather
    // than throw.
    QTest::newRow("empty name") << QString();
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/Farb Editor/editor");
}

void TestLauncher::missingProgram()
{
    QFETCH(QString, program);
    QVERIFY(!StartProgram(program, QStringLiteral("x")));
}

void TestLauncher::desktopEntryGetsTheFile_data()
{
    QTest::addColumn<QByteArray>("exec");
    QTest::addColumn<QStringList>("arguments");

    // @ stands for the temporary folder. It is replaced in the Exec line and in the expected
    // arguments alike.
    const QString palette = QStringLiteral("@/Temp Ordner/farbschema.tno");
    // %u and %U must deliver a file URL with the blank percent-encoded as %20.
    const QString url = QStringLiteral("file://@/Temp%20Ordner/farbschema.tno");
    QTest::newRow("%f") << QByteArray(R"("@/Farb Editor/tintora" %f)") << QStringList{palette};
    QTest::newRow("%F after an option") << QByteArray(R"("@/Farb Editor/tintora" --palette %F)")
                                        << QStringList{"--palette", palette};
    QTest::newRow("%u") << QByteArray(R"("@/Farb Editor/tintora" %u)") << QStringList{url};
    QTest::newRow("%U") << QByteArray(R"("@/Farb Editor/tintora" %U)") << QStringList{url};
    // Without a field code the file is expected as the last argument. Here the blank in the
    // program path is escaped with backslashes instead of quotes.
    QTest::newRow("no field code")
        << QByteArray(R"(@/Farb\\ Editor/tintora)") << QStringList{palette};
    // The shell's exec passes on only $1, so just the palette is recorded. The quoted sh -c script
    // must reach sh as one argument.
    QTest::newRow("through a shell")
        << QByteArray(R"(sh -c 'exec "$0" "$1"' "@/Farb Editor/tintora" %f)")
        << QStringList{palette};
}

void TestLauncher::desktopEntryGetsTheFile()
{
    QFETCH(QByteArray, exec);
    QFETCH(QStringList, arguments);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Farb Editor"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Temp Ordner"))));
    const QString record = dir.filePath(QStringLiteral("record"));
    QVERIFY(WriteRecorder(dir.filePath(QStringLiteral("Farb Editor/tintora")), record, dir.path()));
    const QString entry = dir.filePath(QStringLiteral("tintora.desktop"));
    // The [Desktop Action neu] group has an Exec naming a program that does not exist. Only the
    // main group's Exec may be used; otherwise no record appears and the wait times out.
    // QByteArray::replace changes exec itself.
    WriteFile(entry, "# made by hand\n[Desktop Entry]\nType=Application\nName=Tintora\nExec=" +
                         exec.replace('@', root) + "\n\n[Desktop Action neu]\nExec=falsch %f\n");

    const QString palette = dir.filePath(QStringLiteral("Temp Ordner/farbschema.tno"));
    QVERIFY(StartProgram(entry, palette));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 10000);

    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The record must be the count, then each argument with @ replaced. For the %F row that is
    // "2", "--palette", then the palette path.
    QStringList expected{QString::number(arguments.size())};
    for (const QString &argument : arguments)
        expected << QString(argument).replace('@', dir.path());
    QCOMPARE(QString::fromUtf8(file.readAll()), expected.join('\n') + '\n');
}

void TestLauncher::refusedWithThePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: a folder
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("saying");

    // Each saying is a fragment of the German message, and the full path must appear in the
    // message as well.
    QTest::newRow("folder") << "Tintora" << QByteArray() << true << "ist ein Ordner";
    QTest::newRow("script without execute bit")
        << "tintora.sh" << QByteArray("#!/bin/sh\necho\n") << false << "chmod +x";
    QTest::newRow("document") << "liesmich.txt" << QByteArray("Farben\n") << false
                              << "ist kein Programm";
    QTest::newRow("entry for a link")
        << "tintora.desktop" << QByteArray("[Desktop Entry]\nType=Link\nURL=https://x/\n") << false
        << "startet kein Programm";
    // Even with the execute bit set, an entry without Exec is refused as starting nothing.
    QTest::newRow("entry without Exec")
        << "tintora.desktop" << QByteArray("[Desktop Entry]\nType=Application\n") << true
        << "startet kein Programm";
    QTest::newRow("entry with an open quote")
        << "tintora.desktop" << QByteArray("[Desktop Entry]\nType=Application\nExec=\"/opt/t %f\n")
        << false << "ist fehlerhaft";
    QTest::newRow("entry naming a missing program")
        << "tintora.desktop"
        << QByteArray("[Desktop Entry]\nType=Application\nExec=gibt-es-nicht-4711 %f\n") << false
        << "„gibt-es-nicht-4711“";
}

void TestLauncher::refusedWithThePath()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(QString, saying);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Mein Ordner/") + name);
    // For the folder row the path itself is created. Otherwise only its parent is, and the file is
    // written into it.
    QVERIFY(QDir().mkpath(content.isEmpty() ? path : QFileInfo(path).path()));
    if (!content.isEmpty()) {
        WriteFile(path, content);
        if (executable)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
    }
    // A normal return, true or false, fails the test. Only an EImgError is accepted.
    try {
        StartProgram(path, dir.filePath(QStringLiteral("farbschema.tno")));
        QFAIL("no error raised");
    } catch (const EImgError &error) {
        QVERIFY2(error.message().contains(saying), qPrintable(error.message()));
        QVERIFY2(error.message().contains(path), qPrintable(error.message()));
    }
}

void TestLauncher::windowsProgramByHeader_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("windows");

    QTest::newRow("PE signature") << PeHeader() << true;
    // Padding "MZ" with zeros leaves e_lfanew at 0, where "MZ" is found instead of the signature.
    QTest::newRow("MZ only") << QByteArray("MZ").leftJustified(0x100, '\0') << false;
    QTest::newRow("signature offset past the end") << PeHeader(0x1000) << false;
    // Offset 0x10 lies before e_lfanew itself. The signature is written there, yet the file must
    // not count as a Windows program.
    QTest::newRow("signature offset inside the DOS header") << PeHeader(0x10) << false;
    // The literal stops at its embedded zero, so this file is three bytes, too short to hold
    // e_lfanew.
    QTest::newRow("short file") << QByteArray("MZ\x90\0") << false;
    QTest::newRow("script") << QByteArray("#!/bin/sh\nwine x.exe\n") << false;
}

void TestLauncher::windowsProgramByHeader()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, windows);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tintora.exe"));
    WriteFile(path, content);
    QCOMPARE(IsWindowsProgram(path), windows);

    if (!windows)
        return;
    // Without wine on the search path the user learns what to install.
    const QByteArray oldPath = qgetenv("PATH");
    // PATH holds only the temporary folder, which contains no wine.
    qputenv("PATH", QFile::encodeName(dir.path()));
    try {
        StartProgram(path, dir.filePath(QStringLiteral("farbschema.tno")));
        // PATH is put back in both branches before QFAIL or QVERIFY2. Either of them may return
        // from the test and leave later tests without a search path.
        qputenv("PATH", oldPath);
        QFAIL("no error raised");
    } catch (const EImgError &error) {
        qputenv("PATH", oldPath);
        QVERIFY2(error.message().contains(QStringLiteral("Wine benötigt")) &&
                     error.message().contains(path),
                 qPrintable(error.message()));
    }
}

void TestLauncher::wineStartsOnlyAfterWinepath_data()
{
    QTest::addColumn<QByteArray>("winepathBody");
    QTest::addColumn<QString>("windowsPath"); // empty: wine must not run

    // The C++ escapes leave doubled backslashes for printf, so winepath prints Z:\tmp\f.tno and a
    // newline. The recorded argument has no newline, so the launcher must drop it.
    QTest::newRow("converted") << QByteArray("printf 'Z:\\\\tmp\\\\f.tno\\n'")
                               << QStringLiteral("Z:\\tmp\\f.tno");
    QTest::newRow("winepath fails")
        << QByteArray("echo 'kein Wine-Ordner' >&2; exit 1") << QString();
    // A winepath that exits with success but prints nothing must also stop the start.
    QTest::newRow("winepath says nothing") << QByteArray("exit 0") << QString();
}

// wine runs with the converted path, and only when winepath gave one; otherwise the
// user is told instead of a start being reported that never happens.
void TestLauncher::wineStartsOnlyAfterWinepath()
{
    QFETCH(QByteArray, winepathBody);
    QFETCH(QString, windowsPath);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("tintora.exe"));
    WriteFile(program, PeHeader());
    const QString record = dir.filePath(QStringLiteral("wine.txt"));
    // The fake wine is the recorder, so its record shows exactly what wine was given.
    QVERIFY(WriteRecorder(dir.filePath(QStringLiteral("wine")), record, dir.path()));
    const QString winepath = dir.filePath(QStringLiteral("winepath"));
    WriteFile(winepath, "#!/bin/sh\n" + winepathBody + "\n");
    QVERIFY(QFile::setPermissions(winepath, QFile::ReadOwner | QFile::ExeOwner));

    const QByteArray oldPath = qgetenv("PATH");
    // The temporary folder comes first so its wine and winepath are found. /usr/bin and /bin stay
    // so the recorder can still run mv.
    qputenv("PATH", QFile::encodeName(dir.path()) + ":/usr/bin:/bin");
    QString message;
    bool started = false;
    try {
        started = StartProgram(program, dir.filePath(QStringLiteral("farbschema.tno")));
    } catch (const EImgError &error) {
        message = error.message();
    }
    qputenv("PATH", oldPath);

    if (windowsPath.isEmpty()) {
        QVERIFY2(message.contains(QStringLiteral("winepath")) && message.contains(program),
                 qPrintable(message));
        QVERIFY(!started);
        // Waiting 300 ms gives a wrongly started wine time to write its record before the record's
        // absence is checked.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(record));
        return;
    }
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QVERIFY(started);
    QTRY_VERIFY(QFile::exists(record));
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // wine gets two arguments, the .exe path as given and the converted Windows path, e.g.
    // "2\n<program>\nZ:\tmp\f.tno\n".
    QCOMPARE(QString::fromUtf8(file.readAll()), "2\n" + program + "\n" + windowsPath + "\n");
}

// QTEST_GUILESS_MAIN uses a QCoreApplication, which gives the event loop that QTRY_VERIFY spins
// while it waits.
QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
