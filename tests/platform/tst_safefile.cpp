/*
 * Tests the rules for reading and replacing files. OpenForReading, under either guard, refuses
 * anything that is not a regular file and gives a German reason. ReplaceFileContents, by path or
 * through a HeldFolder, returns an empty string on success or a reason sentence. Its saves keep
 * the mode, owner, inode, second names and attributes, and leave no extra entries behind. Cases
 * that need a second user run only as root, through RunAsOtherUser. dir_ is shared by several
 * tests, so they use distinct names or remove what they leave.
 */
#include "picture/load/pictureloader.h"
#include "platform/error.h"
#include "platform/heldfolder.h"
#include "platform/safefile.h"
#include "support/files.h"
#include "support/otheruser.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

class TestSafeFile : public QObject {
    Q_OBJECT

private slots:
    void openForReading_data();
    void openForReading();
    void pictureThatIsNoFileRefusedAtOnce();
    void linkInOwnFolderFollowed();
    void ownerAndModeKept();
    void newFileInMissingFolder_data();
    void newFileInMissingFolder();
    void folderWeMayNotWrite_data();
    void folderWeMayNotWrite();
    void readOnlyFileRefused_data();
    void readOnlyFileRefused();
    void sameFileRewritten_data();
    void sameFileRewritten();
    void linkedFileWeMayNotWrite();
    void reasonIsTheCause_data();
    void reasonIsTheCause();
    void heldFolderWrittenWhereverItWent_data();
    void heldFolderWrittenWhereverItWent();

private:
    // This folder lives as long as the test object, so files from earlier tests remain in it for
    // later ones.
    QTemporaryDir dir_;
};

namespace {

// Makes the named kind of thing at path; returns false when it could not be made.
bool Make(const QString &kind, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("file")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("inhalt") == 6;
    }
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(native.constData(), 0600) == 0;
    // The device is reached through a symbolic link to /dev/zero, so the checks must follow the
    // link to find it.
    if (kind == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("socket")) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path needs room for the terminating zero that address{} supplies, so a path filling
        // it completely is refused.
        if (fd < 0 || size_t(native.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    if (kind == QLatin1String("dangling link"))
        return QFile::link(path + QStringLiteral(".nirgends"), path);
    // "nothing" creates nothing and succeeds, while an unknown kind fails.
    return kind == QLatin1String("nothing");
}

} // namespace

void TestSafeFile::openForReading_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("reason");

    QTest::newRow("regular file") << "file" << false << "";
    QTest::newRow("nothing there") << "nothing" << true << "Die Datei wurde nicht gefunden";
    // A dangling link counts as missing, the same as a path with nothing at all.
    QTest::newRow("dangling link") << "dangling link" << true << "Die Datei wurde nicht gefunden";
    QTest::newRow("folder") << "folder" << false << "Der Pfad ist ein Ordner";
    // A plain open of a FIFO that has no writer would block, so this row hangs unless the reason
    // comes without waiting.
    QTest::newRow("FIFO without writer")
        << "fifo" << false << "Der Pfad ist eine Pipe, keine Datei";
    QTest::newRow("device") << "device" << false << "Der Pfad ist ein Gerät, keine Datei";
    QTest::newRow("socket") << "socket" << false << "Der Pfad ist keine gewöhnliche Datei";
}

// Both guards see the same kinds the same way in a folder of our own.
void TestSafeFile::openForReading()
{
    QFETCH(QString, kind);
    QFETCH(bool, missing);
    QFETCH(QString, reason);
    // Socket addresses are short, so the things are made in a short folder.
    QTemporaryDir dir(QStringLiteral("/tmp/sf-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("x"));
    QVERIFY(Make(kind, path));

    for (const FileGuard guard : {FileGuard::None, FileGuard::SharedFolders}) {
        const FileForReading opened = OpenForReading(path, guard);
        QCOMPARE(opened.missing, missing);
        QCOMPARE(opened.reason, reason);
        // A descriptor comes back exactly when there is no reason. It is then read and closed, and
        // it must hold the "inhalt" written by Make.
        QCOMPARE(opened.descriptor >= 0, reason.isEmpty());
        if (opened.descriptor >= 0) {
            QByteArray content;
            QString readError;
            QVERIFY(ReadAndClose(opened.descriptor, &content, &readError));
            QCOMPARE(content, QByteArray("inhalt"));
        }
    }
}

void TestSafeFile::pictureThatIsNoFileRefusedAtOnce()
{
    const QString path = dir_.filePath(QStringLiteral("bild.jpg"));
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    try {
        LoadPictureFile(path);
        QFAIL("a FIFO was read as a picture");
    } catch (const EImgError &error) {
        // The loader's message is its opening sentence followed by the same reason OpenForReading
        // gives for a FIFO.
        QCOMPARE(error.message(),
                 QStringLiteral("Datei %1 kann nicht geöffnet werden. Der Pfad ist eine Pipe, "
                                "keine Datei")
                     .arg(path));
    }
}

// In a folder only we can change, a link to the palette is the user's own doing:
// the file it points to is updated and the link stays a link.
void TestSafeFile::linkInOwnFolderFollowed()
{
    const QString target = dir_.filePath(QStringLiteral("echt.tno"));
    const QString link = dir_.filePath(QStringLiteral("verweis.tno"));
    WriteBytes(target, "alt");
    // The target is relative, so it is resolved from the link's own folder.
    QVERIFY(QFile::link(QStringLiteral("echt.tno"), link));

    QCOMPARE(ReplaceFileContents(link, "neu"), QString());
    QCOMPARE(ReadBytes(target), QByteArray("neu"));
    QVERIFY(QFileInfo(link).isSymLink());
}

void TestSafeFile::ownerAndModeKept()
{
    const QString path = dir_.filePath(QStringLiteral("fremd.tno"));
    WriteBytes(path, "alt");
    const QByteArray native = QFile::encodeName(path);
    QVERIFY(::chmod(native.constData(), 0604) == 0);
    const bool root = ::geteuid() == 0;
    // Only root can give the file away. For other users only the mode is checked.
    if (root)
        QVERIFY(::chown(native.constData(), 65534, 65534) == 0);

    QCOMPARE(ReplaceFileContents(path, "neu"), QString());
    struct stat info {};
    QVERIFY(::stat(native.constData(), &info) == 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0604));
    if (root)
        QCOMPARE(info.st_uid, uid_t(65534));
    QCOMPARE(ReadBytes(path), QByteArray("neu"));
    // No other entry whose name starts with fremd.tno, hidden or not, may remain after the save.
    QCOMPARE(
        QDir(dir_.path()).entryList({QStringLiteral("fremd.tno*")}, QDir::Files | QDir::Hidden),
        QStringList{QStringLiteral("fremd.tno")});
}

void TestSafeFile::newFileInMissingFolder_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder missing") << "fehlt/neu.tno"
                                    << "Der Ordner ist nicht vorhanden";
    QTest::newRow("folder is a file") << "datei/neu.tno"
                                      << "Ein Teil des Pfades ist kein Ordner";
    // A name ending in a separator means the folder "ordner", which exists.
    QTest::newRow("name ends in a separator") << "ordner/"
                                              << "Der Pfad ist ein Ordner";
}

void TestSafeFile::newFileInMissingFolder()
{
    QFETCH(QString, relative);
    QFETCH(QString, reason);
    // datei is a file, so a path through it cannot lead to a folder, and the file itself must stay
    // unchanged.
    WriteBytes(dir_.filePath(QStringLiteral("datei")), "x");
    QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("ordner"))));
    QCOMPARE(ReplaceFileContents(dir_.filePath(relative), "neu"), reason);
    QCOMPARE(ReadBytes(dir_.filePath(QStringLiteral("datei"))), QByteArray("x"));
}

void TestSafeFile::folderWeMayNotWrite_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("reason");
    QTest::newRow("new file") << false << "Der Ordner kann nicht beschrieben werden";
    QTest::newRow("file we may not write either")
        << true << "Der Ordner und die Datei können nicht beschrieben werden";
}

void TestSafeFile::folderWeMayNotWrite()
{
    QFETCH(bool, exists);
    QFETCH(QString, reason);
    if (::geteuid() != 0)
        QSKIP("needs root to act as a second user");
    QTemporaryDir dir;
    // Mode 0755 lets the other user enter and read the folder but not create files in it.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString path = dir.filePath(QStringLiteral("schema.tno"));
    if (exists)
        WriteBytes(path, "alt");
    // The lambda runs ReplaceFileContents as the other user and hands back its reason sentence.
    const QString answer = RunAsOtherUser([&] { return ReplaceFileContents(path, "neu"); });
    QCOMPARE(answer, reason);
    // Neither row may leave a new or temporary file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             exists ? QStringList{QStringLiteral("schema.tno")} : QStringList());
}

void TestSafeFile::readOnlyFileRefused_data()
{
    QTest::addColumn<uint>("mode");
    QTest::newRow("read for all") << 0444u;
    QTest::newRow("read for the owner") << 0400u;
    QTest::newRow("no bits at all") << 0000u;
}

// A file its owner marked read-only stays as it is, also for root, whom the mode
// would not stop.
void TestSafeFile::readOnlyFileRefused()
{
    QFETCH(uint, mode);
    const QString path = dir_.filePath(QStringLiteral("nurlesen.tno"));
    WriteBytes(path, "alt");
    const QByteArray native = QFile::encodeName(path);
    QVERIFY(::chmod(native.constData(), mode) == 0);
    QCOMPARE(ReplaceFileContents(path, "neu"), QStringLiteral("Die Datei ist schreibgeschützt"));
    // The mode is reset so the read and the unlink work without root. The next row in dir_ can
    // then write the file afresh.
    QVERIFY(::chmod(native.constData(), 0600) == 0);
    QCOMPARE(ReadBytes(path), QByteArray("alt"));
    QVERIFY(::unlink(native.constData()) == 0);
}

void TestSafeFile::sameFileRewritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("second name") << "hard link";
    QTest::newRow("user attribute") << "attribute";
}

// A file with another name or with attributes stays the same file: the other name sees
// the new content and the attributes are still there.
void TestSafeFile::sameFileRewritten()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schema.tno"));
    const QString other = dir.filePath(QStringLiteral("zweiter-name.tno"));
    WriteBytes(path, "alter Inhalt");
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("hard link")) {
        QVERIFY(::link(native.constData(), QFile::encodeName(other).constData()) == 0);
    } else if (::setxattr(native.constData(), "user.farbe", "rot", 3, 0) != 0) {
        QSKIP("the file system keeps no user attributes");
    }
    struct stat before {};
    QVERIFY(::stat(native.constData(), &before) == 0);

    QCOMPARE(ReplaceFileContents(path, "neu"), QString());
    struct stat after {};
    QVERIFY(::stat(native.constData(), &after) == 0);
    // An unchanged inode means the file was rewritten in place rather than replaced by a new one,
    // which is what keeps the second name and the attribute.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(ReadBytes(path), QByteArray("neu"));
    if (kind == QLatin1String("hard link")) {
        QCOMPARE(ReadBytes(other), QByteArray("neu"));
    } else {
        char value[8] = {};
        QCOMPARE(::getxattr(native.constData(), "user.farbe", value, sizeof value), ssize_t(3));
        QCOMPARE(QByteArray(value), QByteArray("rot"));
    }
    // Two entries for the hard-link row and one otherwise: nothing is left over.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
             kind == QLatin1String("hard link") ? 2 : 1);
}

// Our own folder, a file with a second name that only root may write: the file is
// what stops the save, not the folder.
void TestSafeFile::linkedFileWeMayNotWrite()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as a second user");
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    QVERIFY(::chmod(folder.constData(), 0755) == 0);
    // The folder is handed to uid 65534 with mode 0755, while the file and its second name stay
    // root's.
    QVERIFY(::chown(folder.constData(), 65534, 65534) == 0);
    const QString path = dir.filePath(QStringLiteral("schema.tno"));
    WriteBytes(path, "alt");
    QVERIFY(::link(QFile::encodeName(path).constData(),
                   QFile::encodeName(dir.filePath(QStringLiteral("zweit.tno"))).constData()) == 0);
    const QString answer = RunAsOtherUser([&] { return ReplaceFileContents(path, "neu"); });
    QCOMPARE(answer, QStringLiteral("Die Datei kann nicht beschrieben werden"));
    QCOMPARE(ReadBytes(path), QByteArray("alt"));
}

void TestSafeFile::reasonIsTheCause_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("file system without new files")
        << "/proc/nix.tno"
        << "In diesem Ordner können keine Dateien angelegt werden";
    // 300 characters exceed the usual 255-byte limit for one name on Linux file systems.
    QTest::newRow("name too long")
        << "%1/" + QString(300, QLatin1Char('n')) << "Der Pfad ist zu lang";
}

// The reason sentence names what really went wrong, never a missing file for a file
// that was to be created.
void TestSafeFile::reasonIsTheCause()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    // %1 in the row stands for dir_'s path and is filled in here.
    if (path.contains(QLatin1String("%1")))
        path = path.arg(dir_.path());
    if (path.startsWith(QLatin1String("/proc/")) && !QFile::exists(QStringLiteral("/proc/self")))
        QSKIP("no /proc");
    QCOMPARE(ReplaceFileContents(path, "neu"), reason);
}

void TestSafeFile::heldFolderWrittenWhereverItWent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // An empty reason means the save must succeed.
    QTest::newRow("nothing there") << QStringLiteral("nothing") << QString();
    QTest::newRow("file of ours") << QStringLiteral("file") << QString();
    QTest::newRow("second name") << QStringLiteral("hard link") << QString();
    QTest::newRow("symbolic link")
        << QStringLiteral("link") << QStringLiteral("Die Datei ist eine symbolische Verknüpfung");
    QTest::newRow("file of another user")
        << QStringLiteral("foreign") << QStringLiteral("Die Datei gehört einem anderen Benutzer");
    QTest::newRow("read-only file")
        << QStringLiteral("read-only") << QStringLiteral("Die Datei ist schreibgeschützt");
}

// A held folder is written after its name has gone elsewhere, never through a link out
// of it, and otherwise by the rules of a write by path.
void TestSafeFile::heldFolderWrittenWhereverItWent()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (kind == QLatin1String("foreign") && ::geteuid() != 0)
        QSKIP("needs root to give a file away");
    QTemporaryDir dir;
    const QString held = dir.filePath(QStringLiteral("gehalten"));
    const QString moved = dir.filePath(QStringLiteral("verschoben"));
    const QString outside = dir.filePath(QStringLiteral("draussen.tno"));
    const QString path = held + QStringLiteral("/schema.tno");
    const QByteArray native = QFile::encodeName(path);
    QVERIFY(QDir().mkpath(held));
    WriteBytes(outside, "draussen");
    // For the link row schema.tno is a symbolic link to a file outside the held folder.
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(outside, path));
    else if (kind != QLatin1String("nothing"))
        WriteBytes(path, "alt");
    const QByteArray second = QFile::encodeName(held + QStringLiteral("/zweit.tno"));
    if (kind == QLatin1String("hard link"))
        QVERIFY(::link(native.constData(), second.constData()) == 0);
    if (kind == QLatin1String("foreign"))
        QVERIFY(::chown(native.constData(), 65534, 65534) == 0);
    if (kind == QLatin1String("read-only"))
        QVERIFY(::chmod(native.constData(), 0444) == 0);

    // O_PATH opens the folder as a handle that follows it through a rename. HeldFolder keeps that
    // handle together with the name it was opened by.
    const HeldFolder folder(
        ::open(QFile::encodeName(held).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC), held);
    QVERIFY(folder.IsOpen());
    // After the rename, a new empty folder takes the old name. A write by name would land there
    // and fail the emptiness check below.
    QVERIFY(QDir().rename(held, moved));
    QVERIFY(QDir().mkpath(held));

    const QByteArray content("neu");
    QCOMPARE(ReplaceFileContents(folder, QStringLiteral("schema.tno"), FilePieces{content}),
             reason);
    // The file outside must be untouched, so the link was not followed.
    QCOMPARE(ReadBytes(outside), QByteArray("draussen"));
    QVERIFY(QDir(held).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    const QString written = moved + QStringLiteral("/schema.tno");
    if (!reason.isEmpty()) {
        // In the link row, schema.tno in the moved folder still points outside, so reading it
        // would give "draussen". In every other refused row the old content must remain.
        if (kind != QLatin1String("link"))
            QCOMPARE(ReadBytes(written), QByteArray("alt"));
        return;
    }
    QCOMPARE(ReadBytes(written), content);
    // The second name sees the new content, so the held file was rewritten in place.
    if (kind == QLatin1String("hard link"))
        QCOMPARE(ReadBytes(moved + QStringLiteral("/zweit.tno")), content);
}

// A QCoreApplication is enough here, as nothing in these tests paints.
QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
