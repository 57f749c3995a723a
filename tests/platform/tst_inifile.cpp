#include "platform/error.h"
#include "platform/inifile.h"
#include "support/files.h"
#include "support/otheruser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <QDir>
#include <QStringEncoder>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A text file as an editor saves it in UTF-16 with its byte-order mark.
QByteArray Utf16(const char *utf8, QStringConverter::Encoding order)
{
    QStringEncoder encoder(order);
    const QByteArray mark = order == QStringConverter::Utf16LE ? "\xFF\xFE" : "\xFE\xFF";
    return mark + QByteArray(encoder(QString::fromUtf8(utf8)));
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void readMissingFile();
    void update_data();
    void update();
    void newFileLayout();
    void failedWriteKeepsOldFile();
    void failedWriteNamesPath();
    void permissionsKept();
    void refusedTarget_data();
    void refusedTarget();
    void unreadableFileNotReplaced();
    void readInFolderWeMayNotList();
    void fileInFolderWeMayNotWrite_data();
    void fileInFolderWeMayNotWrite();
    void diskFullKeepsOldFile_data();
    void diskFullKeepsOldFile();

private:
    QTemporaryDir dir_;
};

void TestIniFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("[A]\r\nx=1\r\n") << "A"
                           << "x"
                           << "1";
    QTest::newRow("LF endings") << QByteArray("[A]\nx=1\ny=2\n") << "A"
                                << "y"
                                << "2";
    QTest::newRow("no final line break") << QByteArray("[A]\r\nx=1") << "A"
                                         << "x"
                                         << "1";
    QTest::newRow("blanks in section brackets")
        << QByteArray(" [ \tPalette  ]\r\nx=1\r\n") << "Palette"
        << "x"
        << "1";
    QTest::newRow("blanks around key, equals and value")
        << QByteArray("[A]\r\n \t x \t=\t hello world \t\r\n") << "A"
        << "x"
        << "hello world";
    QTest::newRow("double quotes removed") << QByteArray("[A]\r\nx = \"  a b  \"\r\n") << "A"
                                           << "x"
                                           << "  a b  ";
    QTest::newRow("single quotes removed") << QByteArray("[A]\r\nx='q'\r\n") << "A"
                                           << "x"
                                           << "q";
    QTest::newRow("unpaired quotes kept") << QByteArray("[A]\r\nx=\"a'\r\n") << "A"
                                          << "x"
                                          << "\"a'";
    QTest::newRow("only one pair removed") << QByteArray("[A]\r\nx=\"\"a\"\"\r\n") << "A"
                                           << "x"
                                           << "\"a\"";
    QTest::newRow("empty value is not the default") << QByteArray("[A]\r\nx=\r\n") << "A"
                                                    << "x"
                                                    << "";
    QTest::newRow("equals inside value") << QByteArray("[A]\r\nx=a=b\r\n") << "A"
                                         << "x"
                                         << "a=b";
    QTest::newRow("UTF-8 value") << QByteArray("[A]\r\nname=Gr\xC3\xBCn\r\n") << "A"
                                 << "name" << QString::fromUtf8("Grün");
    QTest::newRow("case-insensitive names") << QByteArray("[PALETTE]\r\nfarbe1=7\r\n") << "Palette"
                                            << "FARBE1"
                                            << "7";
    QTest::newRow("non-ASCII names fold case")
        << QByteArray("[FARBMEN\xC3\x9C]\r\nx=7\r\n") << QString::fromUtf8("farbmenü") << "x"
        << "7";
    QTest::newRow("duplicate key first wins") << QByteArray("[A]\r\nx=1\r\nX=2\r\n") << "A"
                                              << "x"
                                              << "1";
    QTest::newRow("duplicate section first wins")
        << QByteArray("[A]\r\nx=1\r\n[a]\r\nx=2\r\n") << "A"
        << "x"
        << "1";
    QTest::newRow("second duplicate section ignored")
        << QByteArray("[A]\r\ny=1\r\n[a]\r\nx=2\r\n") << "A"
        << "x"
        << "DEF";
    QTest::newRow("comment with equals is no key") << QByteArray("[A]\r\n  ;x=1\r\n") << "A"
                                                   << "x"
                                                   << "DEF";
    QTest::newRow("line without equals is no key") << QByteArray("[A]\r\nx\r\n") << "A"
                                                   << "x"
                                                   << "DEF";
    QTest::newRow("key of another section") << QByteArray("[A]\r\nx=1\r\n[B]\r\n") << "B"
                                            << "x"
                                            << "DEF";
    QTest::newRow("key before any section") << QByteArray("x=1\r\n[A]\r\n") << "A"
                                            << "x"
                                            << "DEF";
    QTest::newRow("missing section") << QByteArray("[A]\r\nx=1\r\n") << "C"
                                     << "x"
                                     << "DEF";
    QTest::newRow("UTF-8 byte-order mark skipped")
        << QByteArray("\xEF\xBB\xBF[Palette]\r\nFarbe1=5\r\n") << "Palette"
        << "Farbe1"
        << "5";
    QTest::newRow("lone CR ends a line") << QByteArray("[A]\rx=1\ry=2\r") << "A"
                                         << "y"
                                         << "2";
    QTest::newRow("lone CR before a header ends the section")
        << QByteArray("[A]\r\nx=1\r[B]\ry=2\r\n") << "A"
        << "y"
        << "DEF";
    QTest::newRow("UTF-16 LE") << Utf16("[A]\r\nx=Grün", QStringConverter::Utf16LE) << "A"
                               << "x" << QString::fromUtf8("Grün");
    QTest::newRow("UTF-16 BE") << Utf16("[A]\r\nx=Grün", QStringConverter::Utf16BE) << "A"
                               << "x" << QString::fromUtf8("Grün");
    QTest::newRow("8-bit value of an older program") << QByteArray("[A]\r\nname=Gr\xFCn\r\n") << "A"
                                                     << "name" << QString::fromUtf8("Grün");
    QTest::newRow("equals sign in a comment before the key")
        << QByteArray("[A]\r\n; x=1 = 2\r\nx = 3 = 4\r\n") << "A"
        << "x"
        << "3 = 4";
    QTest::newRow("byte-order mark inside a name is part of it")
        << QByteArray("[A]\r\n\xEF\xBB\xBFx=1\r\nx=2\r\n") << "A"
        << QChar(0xFEFF) + QStringLiteral("x") << "1";
    QTest::newRow("byte-order mark starting a value is part of it")
        << QByteArray("[A]\r\nx=\xEF\xBB\xBF\r\n") << "A"
        << "x" << QString(QChar(0xFEFF));
    QTest::newRow("byte-order mark starting a long value is part of it")
        << QByteArray("[A]\r\nx=\xEF\xBB\xBF" + QByteArray(9000, 'a') + "\r\n") << "A"
        << "x" << QChar(0xFEFF) + QString(2046, QLatin1Char('a'));
    QTest::newRow("NUL byte is an ordinary byte")
        << QByteArray("[A]\r\nx=a\0b\r\ny=2\r\n", 15) << "A"
        << "y"
        << "2";
    QTest::newRow("long value cut at 2047")
        << QByteArray("[A]\r\nx=" + QByteArray(3000, 'a') + "\r\n") << "A"
        << "x" << QString(2047, QLatin1Char('a'));
    QTest::newRow("long UTF-8 value cut at 2047 characters")
        << QByteArray("[A]\r\nx=" + QByteArray(20000, 'a').replace("aa", "\xC3\xBC") + "\r\n")
        << "A"
        << "x" << QString(2047, QChar(0xFC));
    QTest::newRow("long value invalid as UTF-8 far behind the cut")
        << QByteArray("[A]\r\nx=\xC3\xBC" + QByteArray(20000, 'a') + "\xFF\r\n") << "A"
        << "x" << QString::fromLatin1("\xC3\xBC") + QString(2045, QLatin1Char('a'));
    QTest::newRow("value of exactly 2047 kept")
        << QByteArray("[A]\r\nx=\"" + QByteArray(2047, 'b') + "\"\r\n") << "A"
        << "x" << QString(2047, QLatin1Char('b'));
}

void TestIniFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const QString path = dir_.filePath(QStringLiteral("read.ini"));
    WriteBytes(path, content);
    const TIniFile ini(path);
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("DEF")), expected);
}

void TestIniFile::readMissingFile()
{
    const QString path = dir_.filePath(QStringLiteral("does-not-exist.ini"));
    const TIniFile ini(path);
    QCOMPARE(ini.FileName(), path);
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("DEF")),
             QStringLiteral("DEF"));
    QVERIFY(!QFile::exists(path));
}

void TestIniFile::update_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("existing key keeps its spelling")
        << QByteArray("[Palette]\r\nfarbe3=1\r\nFarbe4=2\r\n") << "Palette"
        << "Farbe3"
        << "9" << QByteArray("[Palette]\r\nfarbe3=9\r\nFarbe4=2\r\n");
    QTest::newRow("blanks around existing key dropped") << QByteArray("[A]\r\n  x = 1 \r\n") << "A"
                                                        << "x"
                                                        << "9" << QByteArray("[A]\r\nx=9\r\n");
    QTest::newRow("LF layout of other lines kept") << QByteArray("[A]\nx=1\ny=2\n") << "A"
                                                   << "x"
                                                   << "9" << QByteArray("[A]\nx=9\ny=2\n");
    QTest::newRow("case-insensitive section and key")
        << QByteArray("[palette]\r\nFARBE1=1\r\n") << "Palette"
        << "Farbe1"
        << "9" << QByteArray("[palette]\r\nFARBE1=9\r\n");
    QTest::newRow("missing key after last key line")
        << QByteArray("[A]\r\nx=1\r\n\r\n; note\r\n[B]\r\ny=2\r\n") << "A"
        << "z"
        << "3" << QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n; note\r\n[B]\r\ny=2\r\n");
    QTest::newRow("missing key in section without keys")
        << QByteArray("[A]\r\n\r\n[B]\r\n") << "A"
        << "z"
        << "3" << QByteArray("[A]\r\nz=3\r\n\r\n[B]\r\n");
    QTest::newRow("missing key after line without break")
        << QByteArray("[A]\r\nx=1") << "A"
        << "z"
        << "3" << QByteArray("[A]\r\nx=1\r\nz=3\r\n");
    QTest::newRow("missing key after a last line ending in a lone CR")
        << QByteArray("[A]\r\nk=\"v\"\r") << "A"
        << "z"
        << "3" << QByteArray("[A]\r\nk=\"v\"\r\nz=3\r\n");
    QTest::newRow("missing section after a header ending in a lone CR")
        << QByteArray("[X\r") << "B"
        << "y"
        << "2" << QByteArray("[X\r\n[B]\r\ny=2\r\n");
    QTest::newRow("missing section appended without blank line")
        << QByteArray("[A]\r\nx=1\r\n\r\n") << "B"
        << "y"
        << "2" << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    QTest::newRow("missing section after line without break")
        << QByteArray("[A]\r\nx=1") << "B"
        << "y"
        << "2" << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    QTest::newRow("other sections kept")
        << QByteArray("; top\r\n[A]\r\nx=1\r\n[B] ; b\r\n  y = 'q' \r\n") << "A"
        << "x"
        << "2" << QByteArray("; top\r\n[A]\r\nx=2\r\n[B] ; b\r\n  y = 'q' \r\n");
    QTest::newRow("duplicate key first updated") << QByteArray("[A]\r\nx=1\r\nX=2\r\n") << "A"
                                                 << "x"
                                                 << "9" << QByteArray("[A]\r\nx=9\r\nX=2\r\n");
    QTest::newRow("duplicate section first updated")
        << QByteArray("[A]\r\nx=1\r\n[B]\r\n[a]\r\ny=2\r\n") << "A"
        << "y"
        << "5" << QByteArray("[A]\r\nx=1\r\ny=5\r\n[B]\r\n[a]\r\ny=2\r\n");
    QTest::newRow("comment with equals is no key") << QByteArray("[A]\r\n;x=1\r\n") << "A"
                                                   << "x"
                                                   << "2" << QByteArray("[A]\r\nx=2\r\n;x=1\r\n");
    QTest::newRow("line break in value kept on one line")
        << QByteArray("[A]\r\n") << "A"
        << "x"
        << "a\r\nb" << QByteArray("[A]\r\nx=a  b\r\n");
    QTest::newRow("UTF-8 byte-order mark kept, no second section")
        << QByteArray("\xEF\xBB\xBF[Palette]\r\nFarbe1=5\r\n") << "palette"
        << "farbe1"
        << "7" << QByteArray("\xEF\xBB\xBF[Palette]\r\nFarbe1=7\r\n");
    QTest::newRow("UTF-16 LE stays UTF-16 LE")
        << Utf16("[A]\r\nx=ü\r\n", QStringConverter::Utf16LE) << "A"
        << "y" << QString::fromUtf8("ä")
        << Utf16("[A]\r\nx=ü\r\ny=ä\r\n", QStringConverter::Utf16LE);
    QTest::newRow("UTF-16 BE stays UTF-16 BE")
        << Utf16("[A]\r\nx=ü\r\n; Grüße\r\n", QStringConverter::Utf16BE) << "a"
        << "X"
        << "9" << Utf16("[A]\r\nx=9\r\n; Grüße\r\n", QStringConverter::Utf16BE);
    // Units no decoder would accept and half a unit at the end are not ours to mend.
    const QByteArray lone = QByteArray("\x00\xD8", 2);
    const QByteArray odd = QByteArray("\x41", 1);
    QTest::newRow("UTF-16 lone surrogate and odd byte kept")
        << Utf16("[A]\r\nx=1\r\n[B]\r\ny=", QStringConverter::Utf16LE) + lone +
               Utf16("z\r\n", QStringConverter::Utf16LE).sliced(2) + odd
        << "A"
        << "x"
        << "2"
        << Utf16("[A]\r\nx=2\r\n[B]\r\ny=", QStringConverter::Utf16LE) + lone +
               Utf16("z\r\n", QStringConverter::Utf16LE).sliced(2) + odd;
    QTest::newRow("UTF-16 BE low surrogate alone kept")
        << Utf16("[A]\r\nn=", QStringConverter::Utf16BE) + QByteArray("\xDC\x00", 2) +
               Utf16("\r\n", QStringConverter::Utf16BE).sliced(2)
        << "A"
        << "x"
        << "3"
        << Utf16("[A]\r\nn=", QStringConverter::Utf16BE) + QByteArray("\xDC\x00", 2) +
               Utf16("\r\nx=3\r\n", QStringConverter::Utf16BE).sliced(2);
    QTest::newRow("lone CR lines updated in place") << QByteArray("[A]\rx=1\ry=2\r[B]\r") << "A"
                                                    << "x"
                                                    << "3" << QByteArray("[A]\rx=3\ry=2\r[B]\r");
    QTest::newRow("key added after lone CR lines") << QByteArray("[A]\rx=1\r[B]\r") << "A"
                                                   << "z"
                                                   << "3" << QByteArray("[A]\rx=1\rz=3\r\n[B]\r");
    QTest::newRow("equals sign in a value is no second key")
        << QByteArray("[A]\r\nk=x=1\r\n") << "A"
        << "x"
        << "2" << QByteArray("[A]\r\nk=x=1\r\nx=2\r\n");
    QTest::newRow("missing section after a last line ending in a NUL byte")
        << QByteArray("[A]\r\nx=\0", 8) << "B"
        << "y"
        << "2" << QByteArray("[A]\r\nx=\0\r\n[B]\r\ny=2\r\n", 20);
    QTest::newRow("invalid UTF-8 elsewhere kept")
        << QByteArray("[A]\r\nname=\xE4\xF6\xFF\r\nx=1\r\n") << "A"
        << "x"
        << "2" << QByteArray("[A]\r\nname=\xE4\xF6\xFF\r\nx=2\r\n");
}

void TestIniFile::update()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    const QString path = dir_.filePath(QStringLiteral("update.ini"));
    WriteBytes(path, before);
    TIniFile ini(path);
    ini.WriteString(section, key, value);
    QCOMPARE(ini.ReadString(section, key, {}), QString(value)
                                                   .replace(QLatin1Char('\r'), QLatin1Char(' '))
                                                   .replace(QLatin1Char('\n'), QLatin1Char(' ')));
    ini.UpdateFile();
    QCOMPARE(ReadBytes(path), after);
}

void TestIniFile::newFileLayout()
{
    const QString path = dir_.filePath(QStringLiteral("new.ini"));
    QFile::remove(path);
    TIniFile ini(path);
    ini.WriteInteger(QStringLiteral("Palette"), QStringLiteral("Farbe1"), 1);
    ini.WriteInteger(QStringLiteral("Palette"), QStringLiteral("Farbe2"), -3);
    ini.WriteString(QStringLiteral("Palette"), QStringLiteral("Name"), QString());
    ini.WriteInteger(QStringLiteral("Palette"), QStringLiteral("farbe1"), 255);
    ini.UpdateFile();
    QCOMPARE(ReadBytes(path), QByteArray("[Palette]\r\nFarbe1=255\r\nFarbe2=-3\r\nName=\r\n"));
}

// The write has to fail halfway through the content, so the process may only
// grow files up to a small size while the new content is written.
void TestIniFile::failedWriteKeepsOldFile()
{
    const QString path = dir_.filePath(QStringLiteral("keep.ini"));
    const QByteArray old("[A]\r\nx=1\r\n");
    WriteBytes(path, old);
    TIniFile ini(path);
    ini.WriteString(QStringLiteral("A"), QStringLiteral("x"), QString(64 * 1024, QLatin1Char('v')));

    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    bool thrown = false;
    try {
        ini.UpdateFile();
    } catch (const EImgError &error) {
        thrown = error.message().endsWith(QStringLiteral("Die Datei würde zu groß werden"));
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(thrown);
    QCOMPARE(ReadBytes(path), old);
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("keep.ini*")}, QDir::Files),
             QStringList{QStringLiteral("keep.ini")});
}

void TestIniFile::failedWriteNamesPath()
{
    const QString blocker = dir_.filePath(QStringLiteral("plainfile"));
    WriteBytes(blocker, "x");
    const QString path = blocker + QStringLiteral("/sub.ini");
    TIniFile ini(path);
    ini.WriteInteger(QStringLiteral("A"), QStringLiteral("x"), 1);
    try {
        ini.UpdateFile();
        QFAIL("writing below a regular file succeeded");
    } catch (const EImgError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("In %1 kann nicht geschrieben werden. Ein Teil des Pfades ist kein "
                                "Ordner")
                     .arg(path));
    }
    QCOMPARE(ReadBytes(blocker), QByteArray("x"));
}

void TestIniFile::permissionsKept()
{
    const QString path = dir_.filePath(QStringLiteral("mode.ini"));
    WriteBytes(path, "[A]\r\nx=1\r\n");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    TIniFile ini(path);
    ini.WriteInteger(QStringLiteral("A"), QStringLiteral("x"), 2);
    ini.UpdateFile();

    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QCOMPARE(ReadBytes(path), QByteArray("[A]\r\nx=2\r\n"));
}

// Whatever the path leads to, reading gives the defaults at once (a FIFO must not
// block the start) and writing leaves it exactly as it was and says why.
void TestIniFile::refusedTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder"
                            << "Der Pfad ist ein Ordner";
    QTest::newRow("FIFO") << "fifo"
                          << "Der Pfad ist eine Pipe, keine Datei";
    QTest::newRow("device through a link") << "device"
                                           << "Der Pfad ist ein Gerät, keine Datei";
    QTest::newRow("link in a shared folder")
        << "shared link"
        << "Die Datei ist eine symbolische Verknüpfung in einem Ordner, den auch andere "
           "Benutzer ändern können";
    QTest::newRow("file of another user in a shared folder")
        << "shared foreign"
        << "Die Datei gehört einem anderen Benutzer";
    QTest::newRow("second name of a file in a shared folder")
        << "shared hard link"
        << "Die Datei hat noch einen weiteren Namen (feste Verknüpfung)";
}

void TestIniFile::refusedTarget()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const QString victim = dir.filePath(QStringLiteral("victim.ini"));
    const QByteArray victimBytes("[A]\r\nx=privat\r\n");
    WriteBytes(victim, victimBytes);

    QString path = dir.filePath(QStringLiteral("palette.tno"));
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    } else if (kind == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
    } else {
        path = QDir(shared).filePath(QStringLiteral("palette.tno"));
        if (kind == QLatin1String("shared link")) {
            QVERIFY(QFile::link(victim, path));
        } else if (kind == QLatin1String("shared hard link")) {
            QVERIFY(::link(QFile::encodeName(victim).constData(), QFile::encodeName(path)) == 0);
        } else {
            WriteBytes(path, victimBytes);
            QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        }
    }
    const QFileInfo before(path);

    TIniFile ini(path);
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("DEF")),
             QStringLiteral("DEF"));
    ini.WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("neu"));
    try {
        ini.UpdateFile();
        QFAIL("the write went through");
    } catch (const EImgError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("In %1 kann nicht geschrieben werden. %2").arg(path, reason));
    }
    QCOMPARE(ReadBytes(victim), victimBytes);
    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.size(), before.size());
}

// A file that is there but cannot be read must not be replaced by the few keys
// the program knows: everything else in it would be lost.
void TestIniFile::unreadableFileNotReplaced()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as a second user");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString folder = dir.filePath(QStringLiteral("theirs"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
    const QString path = QDir(folder).filePath(QStringLiteral("tintorapicker.ini"));
    const QByteArray old("[Data]\r\nTNO=/opt/tintora\r\n[Eigenes]\r\nbleibt=ja\r\n");
    WriteBytes(path, old);
    QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0200) == 0);

    const QString answer = RunAsOtherUser([&] {
        TIniFile ini(path);
        const QString read = ini.ReadString(QStringLiteral("Data"), QStringLiteral("TNO"), {});
        ini.WriteString(QStringLiteral("Data"), QStringLiteral("TNO"), QString());
        try {
            ini.UpdateFile();
            return Written();
        } catch (const EImgError &error) {
            return read + QLatin1Char('|') + error.message();
        }
    });
    QCOMPARE(answer,
             QStringLiteral("|In %1 kann nicht geschrieben werden. Die Datei kann nicht gelesen "
                            "werden")
                 .arg(path));
    QCOMPARE(ReadBytes(path), old);
}

// Passing through a folder needs no right to list it; neither does reading a file in it.
void TestIniFile::readInFolderWeMayNotList()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as a second user");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tintorapicker.ini"));
    WriteBytes(path, "[Data]\r\nTNO=/opt/tintora\r\n");
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0711) == 0);
    const QString answer = RunAsOtherUser([&] {
        return TIniFile(path).ReadString(QStringLiteral("Data"), QStringLiteral("TNO"), {});
    });
    QCOMPARE(answer, QStringLiteral("/opt/tintora"));
}

void TestIniFile::fileInFolderWeMayNotWrite_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("longer content") << QString(300, QLatin1Char('v'));
    QTest::newRow("shorter content") << QString();
}

// The usual replace needs a new name in the folder; where there is none to be had,
// the file itself is rewritten, and it must end exactly where the new text ends.
void TestIniFile::fileInFolderWeMayNotWrite()
{
    QFETCH(QString, value);
    if (::geteuid() != 0)
        QSKIP("needs root to act as a second user");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString path = dir.filePath(QStringLiteral("team.tno"));
    WriteBytes(path, "[Palette]\r\nFarbe1=123456789\r\n[Team]\r\nName=Herbst\r\n");
    QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    struct stat before {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);

    const QString answer = RunAsOtherUser([&] {
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("Palette"), QStringLiteral("Farbe1"), value);
        try {
            ini.UpdateFile();
            return Written();
        } catch (const EImgError &error) {
            return error.message();
        }
    });
    QCOMPARE(answer, Written());
    QCOMPARE(ReadBytes(path),
             "[Palette]\r\nFarbe1=" + value.toUtf8() + "\r\n[Team]\r\nName=Herbst\r\n");
    struct stat after {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
}

void TestIniFile::diskFullKeepsOldFile_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced beside the old file") << false;
    QTest::newRow("rewritten in place") << true;
}

// A small file system of its own, filled up, in a child with its own mounts.
void TestIniFile::diskFullKeepsOldFile()
{
    QFETCH(bool, inPlace);
    if (::geteuid() != 0)
        QSKIP("needs root to mount a small file system");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString path = dir.filePath(QStringLiteral("palette.tno"));
    const QByteArray old("[Palette]\r\nFarbe1=1\r\n[Eigenes]\r\nbleibt=ja\r\n");

    const QString answer = RunInChild([&]() -> QString {
        const QByteArray mountPoint = QFile::encodeName(dir.path());
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            return QStringLiteral("<no mount>");
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size())
                return QStringLiteral("<no fixture>");
        }
        if (inPlace && ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            return QStringLiteral("<no chown>");
        QFile filler(dir.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return QStringLiteral("<no filler>");
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        if (inPlace && !BecomeOtherUser())
            return QStringLiteral("<could not become user 65534>");

        TIniFile ini(path);
        ini.WriteString(QStringLiteral("Palette"), QStringLiteral("Farbe1"),
                        QString(16 * 1024, QLatin1Char('v')));
        QString result;
        try {
            ini.UpdateFile();
            result = QStringLiteral("<written>");
        } catch (const EImgError &error) {
            result = error.message();
        }
        QFile check(path);
        if (!check.open(QIODevice::ReadOnly) || check.readAll() != old)
            result += QStringLiteral(" <old file changed>");
        return result;
    });
    if (answer == QLatin1String("<no mount>"))
        QSKIP("this machine does not allow mounting a small file system");
    QCOMPARE(
        answer,
        QStringLiteral("In %1 kann nicht geschrieben werden. Der Datenträger ist voll").arg(path));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
