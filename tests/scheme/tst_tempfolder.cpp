/*
 * Tests how TempPaletteFolder, TempPalettePath and RemoveTempPaletteFolder choose, create, refuse
 * and remove the folder the palette is handed over in. init saves the three variables involved and
 * clears "temp" and XDG_RUNTIME_DIR. It then makes a sticky, world-writable folder and points
 * TMPDIR at it, so every test starts from the same /tmp-like setup. The tests cover the "temp"
 * variable taking precedence, a private runtime folder being used, and a private imgpicker-<euid>
 * folder made otherwise. They also cover refusals thrown as EImgError, a fresh folder made beside
 * a squatted name, and palette writes that must not follow planted links. Rows that give files to
 * user 65534 skip unless run as root.
 */
#include "platform/error.h"
#include "platform/inifile.h"
#include "scheme/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat reports a link's own mode instead of its target's; a missing path gives 0, which can never
// match an expected mode such as 0700.
mode_t ModeOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Keeps the permission bits plus setuid, setgid and sticky, and drops the file-type bits.
    return info.st_mode & 07777;
}

// An unreadable or missing file reads as an empty array.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check here ends only this helper; the calling test goes on but is already marked
    // failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Writes the palette the way the hand-off does: into the folder held since its check.
void WritePalette()
{
    const HeldFolder folder = TempPaletteFolder();
    TIniFile ini(folder, TempPaletteName());
    // The key and value that safePathsAccepted expects to find rewritten as Farbe1=1.
    ini.WriteInteger(QStringLiteral("Palette"), QStringLiteral("Farbe1"), 1);
    ini.UpdateFile();
}

// Every test decides the environment itself, so a variable of the person running
// the tests can neither change the outcome nor send files into their folders.
class EnvironmentGuard {
public:
    // qgetenv gives a null array for an unset variable, which the destructor uses to unset it
    // instead of setting it empty.
    EnvironmentGuard()
    {
        for (const char *name : kNames)
            saved_.append(qgetenv(name));
    }
    ~EnvironmentGuard()
    {
        // Restores each variable by its index in kNames, matching the order the values were saved
        // in.
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[qsizetype(i)].isNull())
                qunsetenv(kNames[i]);
            else
                qputenv(kNames[i], saved_[qsizetype(i)]);
        }
    }

private:
    // The lowercase "temp" is a separate variable from TEMP on this platform.
    static constexpr const char *kNames[] = {"temp", "XDG_RUNTIME_DIR", "TMPDIR"};
    QList<QByteArray> saved_;
};

} // namespace

class TestTempFolder : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tempVariableWins_data();
    void tempVariableWins();
    void privateRuntimeFolder();
    void ownFolderCreatedPrivate_data();
    void ownFolderCreatedPrivate();
    void sharedTempVariableGetsPrivateFolder();
    void unprotectedSharedFolderRefused_data();
    void unprotectedSharedFolderRefused();
    void squattedNameAvoided_data();
    void squattedNameAvoided();
    void plantedLinkNotFollowed();
    void foreignFileRefused();
    void safePathsAccepted();
    void relativeTempMadeAbsolute();
    void runFolderMadeOnceAndRemoved();
    void folderBelowAnotherUsersFolder_data();
    void folderBelowAnotherUsersFolder();

private:
    QString SharedFolder() const;
    QString OwnFolderPath() const;

    // Held by pointer so that init can build a fresh guard and temporary folder for every test
    // function.
    std::unique_ptr<EnvironmentGuard> env_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestTempFolder::init()
{
    // The guard comes first so it saves the caller's values before the unsets below.
    env_ = std::make_unique<EnvironmentGuard>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    qunsetenv("temp");
    qunsetenv("XDG_RUNTIME_DIR");
    // Like /tmp: everyone may create names in it, nobody may remove another's.
    QVERIFY(QDir().mkpath(SharedFolder()));
    // mkpath's mode is subject to the umask and has no sticky bit, so 01777 (sticky plus rwx for
    // everyone) is set afterwards.
    QVERIFY(::chmod(QFile::encodeName(SharedFolder()).constData(), 01777) == 0);
    // The shared folder becomes the fallback location the code looks in.
    qputenv("TMPDIR", QFile::encodeName(SharedFolder()));
}

void TestTempFolder::cleanup()
{
    // The temporary tree is removed before the environment is restored.
    dir_.reset();
    env_.reset();
}

QString TestTempFolder::SharedFolder() const
{
    return dir_->filePath(QStringLiteral("shared"));
}

QString TestTempFolder::OwnFolderPath() const
{
    // Effective user 1000 gives shared/imgpicker-1000, the name the code is expected to make or
    // avoid.
    return QDir(SharedFolder()).filePath(QStringLiteral("imgpicker-%1").arg(::geteuid()));
}

void TestTempFolder::tempVariableWins_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << QStringLiteral("palettes");
    QTest::newRow("blanks in name") << QStringLiteral("Eigene Dateien/Temp Ordner");
}

void TestTempFolder::tempVariableWins()
{
    QFETCH(QString, folder);
    const QString path = dir_->filePath(folder);
    QVERIFY(QDir().mkpath(path));
    qputenv("temp", QFile::encodeName(path));
    // Even a private runtime folder must not take precedence over the variable.
    QVERIFY(::chmod(QFile::encodeName(dir_->path()).constData(), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_->path()));

    // The folder is the variable's value unchanged, and the file in it is farbschema.tno.
    QCOMPARE(TempPaletteFolder().Path(), path);
    QCOMPARE(TempPalettePath(), path + QStringLiteral("/farbschema.tno"));
}

void TestTempFolder::privateRuntimeFolder()
{
    const QString runtime = dir_->filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QCOMPARE(TempPaletteFolder().Path(), runtime);
    // With a usable runtime folder, nothing is created in the shared folder.
    QVERIFY(!QFileInfo::exists(OwnFolderPath()));
}

void TestTempFolder::ownFolderCreatedPrivate_data()
{
    QTest::addColumn<QString>("runtimeMode");
    // An empty mode means XDG_RUNTIME_DIR stays unset, as init left it.
    QTest::newRow("no runtime folder") << QString();
    // "755" is read as octal, giving 0755: readable by others and so not private enough.
    QTest::newRow("runtime folder open to others") << QStringLiteral("755");
}

void TestTempFolder::ownFolderCreatedPrivate()
{
    QFETCH(QString, runtimeMode);
    if (!runtimeMode.isEmpty()) {
        const QString runtime = dir_->filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), runtimeMode.toUInt(nullptr, 8)) ==
                0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    // With a zero umask, a resulting 0700 shows that the code set the mode itself; the old mask is
    // restored right after the call.
    const mode_t oldMask = ::umask(0);
    const QString folder = TempPaletteFolder().Path();
    ::umask(oldMask);
    QCOMPARE(folder, OwnFolderPath());
    QCOMPARE(ModeOf(folder), mode_t(0700));
    // A second call reuses the folder it made.
    QCOMPARE(TempPaletteFolder().Path(), folder);
}

void TestTempFolder::sharedTempVariableGetsPrivateFolder()
{
    qputenv("temp", QFile::encodeName(SharedFolder()));
    QCOMPARE(TempPalettePath(), QDir(OwnFolderPath()).filePath(QStringLiteral("farbschema.tno")));
    QCOMPARE(ModeOf(OwnFolderPath()), mode_t(0700));
}

void TestTempFolder::unprotectedSharedFolderRefused_data()
{
    QTest::addColumn<mode_t>("mode");
    QTest::addColumn<uid_t>("owner");
    QTest::addColumn<QString>("reason");
    // A world-writable folder without the sticky bit, owned by ourselves, so no root is needed.
    QTest::newRow("no sticky bit") << mode_t(0777) << ::geteuid()
                                   << "auch anderen Benutzern erlaubt, fremde Dateien darin zu "
                                      "ersetzen";
    // Sticky but owned by user 65534; the reason strings complete the German refusal sentence.
    QTest::newRow("another user's folder")
        << mode_t(01777) << uid_t(65534) << "einem anderen Benutzer gehört";
}

// In such a folder someone else could rename our private folder away and put a link
// in its place between the check and the write.
void TestTempFolder::unprotectedSharedFolderRefused()
{
    QFETCH(mode_t, mode);
    QFETCH(uid_t, owner);
    QFETCH(QString, reason);
    // Changing the owner to ourselves works without root, but giving the folder to another user
    // does not.
    if (owner != ::geteuid() && ::geteuid() != 0)
        QSKIP("needs root to give a folder away");
    const QString folder = dir_->filePath(QStringLiteral("offen"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chown(QFile::encodeName(folder).constData(), owner, owner) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode) == 0);
    qputenv("temp", QFile::encodeName(folder));
    try {
        TempPalettePath();
        QFAIL("an unprotected shared folder was used");
    } catch (const EImgError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("Der Ordner %1 für temporäre Dateien wird nicht verwendet, weil "
                                "er %2.")
                     .arg(folder, reason));
    }
    // A refused folder must be left empty: nothing is created before the refusal.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestTempFolder::squattedNameAvoided_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link to a private folder") << QStringLiteral("link");
    QTest::newRow("regular file") << QStringLiteral("file");
    QTest::newRow("folder open to others") << QStringLiteral("open");
    QTest::newRow("folder of another user") << QStringLiteral("foreign");
}

// Someone else holding the usual name must neither receive the palette nor stop
// the hand-off: a fresh private folder is made beside it.
void TestTempFolder::squattedNameAvoided()
{
    QFETCH(QString, kind);
    const QString path = OwnFolderPath();
    const QByteArray native = QFile::encodeName(path);
    const QString target = dir_->filePath(QStringLiteral("elsewhere"));
    if (kind == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(target));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0700) == 0);
        // The link points at a private folder of our own, and it still must not be used as the
        // folder.
        QVERIFY(QFile::link(target, path));
    } else if (kind == QLatin1String("file")) {
        WriteBytes(path, "x");
    } else {
        QVERIFY(QDir().mkpath(path));
        QVERIFY(::chmod(native.constData(), kind == QLatin1String("open") ? 0777 : 0700) == 0);
        if (kind == QLatin1String("foreign"))
            QVERIFY(::chown(native.constData(), 65534, 65534) == 0);
    }

    const QString folder = TempPaletteFolder().Path();
    // The fresh folder's name is the usual path plus a dash and a suffix.
    QVERIFY2(folder.startsWith(path + QLatin1Char('-')), qPrintable(folder));
    QCOMPARE(ModeOf(folder), mode_t(0700));
    QCOMPARE(QFileInfo(folder).ownerId(), ::geteuid());
    QVERIFY(!QFileInfo(folder).isSymLink());
    if (kind == QLatin1String("link"))
        QVERIFY(QDir(target).isEmpty());
}

// In a folder of our own the INI writer follows a symbolic link by path as any editor
// would; the handed-over palette, written in its held folder, never does.
void TestTempFolder::plantedLinkNotFollowed()
{
    // Makes the private folder and gives the palette name, at which a link to the victim is then
    // planted.
    const QString palette = TempPalettePath();
    const QString victim = dir_->filePath(QStringLiteral("victim.txt"));
    WriteBytes(victim, "untouched");
    QVERIFY(QFile::link(victim, palette));

    try {
        WritePalette();
        QFAIL("a symbolic link was accepted");
    } catch (const EImgError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("In %1 kann nicht geschrieben werden. Die Datei ist eine "
                                "symbolische Verknüpfung")
                     .arg(palette));
    }
    // The victim keeps its content and the link stays in place.
    QCOMPARE(ReadBytes(victim), QByteArray("untouched"));
    QVERIFY(QFileInfo(palette).isSymLink());
}

void TestTempFolder::foreignFileRefused()
{
    if (::geteuid() != 0)
        QSKIP("needs root to give a file away");
    // QTemporaryDir makes its folder private to us, so it is a usable value for "temp".
    qputenv("temp", QFile::encodeName(dir_->path()));
    const QString path = dir_->filePath(QStringLiteral("farbschema.tno"));
    WriteBytes(path, "theirs");
    QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    QVERIFY_THROWS_EXCEPTION(EImgError, WritePalette());
    // The refused write leaves the other user's file unchanged.
    QCOMPARE(ReadBytes(path), QByteArray("theirs"));
}

void TestTempFolder::safePathsAccepted()
{
    qputenv("temp", QFile::encodeName(dir_->path()));
    const QString palette = dir_->filePath(QStringLiteral("farbschema.tno"));
    WritePalette();
    // An existing file with CRLF lines and a second key; the next write must change only Farbe1
    // and keep Farbe2 and the line ends.
    WriteBytes(palette, "[Palette]\r\nFarbe1=5\r\nFarbe2=7\r\n");
    WritePalette();
    QCOMPARE(ReadBytes(palette), QByteArray("[Palette]\r\nFarbe1=1\r\nFarbe2=7\r\n"));
}

// The editor runs in a folder of its own: a relative name would point elsewhere there.
void TestTempFolder::relativeTempMadeAbsolute()
{
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    // A relative value that also starts with a dash; it must be resolved against the working
    // folder current at the call.
    qputenv("temp", "-x");
    const QString palette = TempPalettePath();
    // The working folder is restored before any comparison, so a failure cannot leave it changed
    // for later tests.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(palette, dir_->filePath(QStringLiteral("-x/farbschema.tno")));
}

// With the usual name held by someone else, every hand-off of a run uses the same
// fresh folder, and it is gone again after the run.
void TestTempFolder::runFolderMadeOnceAndRemoved()
{
    // A regular file squats the usual name.
    WriteBytes(OwnFolderPath(), "besetzt");
    const QString folder = TempPaletteFolder().Path();
    for (int i = 0; i < 5; ++i)
        QCOMPARE(TempPaletteFolder().Path(), folder);
    const QString pattern = QStringLiteral("imgpicker-%1-*").arg(::geteuid());
    // Exactly one folder matching imgpicker-<euid>-* exists after six calls.
    QCOMPARE(QDir(SharedFolder()).entryList({pattern}, QDir::Dirs).size(), 1);
    // A file inside means removal has to handle a non-empty folder.
    WriteBytes(QDir(folder).filePath(QStringLiteral("farbschema.tno")), "[Palette]\r\n");

    RemoveTempPaletteFolder();
    QVERIFY(!QFileInfo::exists(folder));
    // Removal leaves the squatter's file alone.
    QCOMPARE(ReadBytes(OwnFolderPath()), QByteArray("besetzt"));
}

void TestTempFolder::folderBelowAnotherUsersFolder_data()
{
    QTest::addColumn<bool>("runtimeFolder");
    QTest::newRow("runtime folder taken instead") << true;
    QTest::newRow("refused without one") << false;
}

// The other user may rename our folder away and put an open one in its place at any
// moment, so no name below theirs is trusted however our folder itself looks.
void TestTempFolder::folderBelowAnotherUsersFolder()
{
    QFETCH(bool, runtimeFolder);
    if (::geteuid() != 0)
        QSKIP("needs root to give a folder away");
    const QString theirs = dir_->filePath(QStringLiteral("fremd"));
    const QString ours = theirs + QStringLiteral("/temp");
    QVERIFY(QDir().mkpath(ours));
    QVERIFY(::chmod(QFile::encodeName(ours).constData(), 0700) == 0);
    // Our own folder is private, but its parent now belongs to user 65534.
    QVERIFY(::chown(QFile::encodeName(theirs).constData(), 65534, 65534) == 0);
    qputenv("temp", QFile::encodeName(ours));
    const QString runtime = dir_->filePath(QStringLiteral("run"));
    if (runtimeFolder) {
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        QCOMPARE(TempPaletteFolder().Path(), runtime);
        return;
    }
    // Without a runtime folder, TempPaletteFolder itself throws before Path is reached.
    QVERIFY_THROWS_EXCEPTION(EImgError, TempPaletteFolder().Path());
}

QTEST_GUILESS_MAIN(TestTempFolder)
#include "tst_tempfolder.moc"
