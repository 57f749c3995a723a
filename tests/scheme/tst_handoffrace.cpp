#include "platform/inifile.h"
#include "scheme/tempfolder.h"
#include "support/files.h"
#include "support/formfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kHandOffs = 200;
const QByteArray kSecret = QByteArrayLiteral("GEHEIM-4711");

// Swaps links to our private things in and out at every name the hand-off might
// use in the shared folder, and collects whatever it can read there.
const char *const kAttack = R"(#!/bin/sh
shared=$1 private=$2 loot=$3
cd "$shared" || exit 1
while :; do
    ln -sfn "$private/geheim.txt" farbschema.tno 2>/dev/null
    ln -sfn "$private" imgpicker-0 2>/dev/null
    cat farbschema.tno imgpicker-0*/farbschema.tno >>"$loot" 2>/dev/null
    rm -f farbschema.tno imgpicker-0 2>/dev/null
done
)";

// Owns the folder above ours: renames ours away, puts an open one of its own in its
// place for a moment, takes what arrived there and puts ours back.
const char *const kSwap = R"(#!/bin/sh
above=$1 loot=$2
cd "$above" || exit 1
while :; do
    mv temp echt 2>/dev/null || continue
    mkdir temp && chmod 777 temp
    cat temp/farbschema.tno >>"$loot" 2>/dev/null
    rm -rf temp
    mv echt temp
done
)";

mode_t LinkModeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// Sets an environment variable for the time of one test, or removes it.
class Variable {
public:
    Variable(const char *name, const QString &value) : name_(name), old_(qgetenv(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~Variable()
    {
        if (old_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, old_);
    }

private:
    const char *name_;
    QByteArray old_;
};

} // namespace

class HandoffRaceTest : public QObject {
    Q_OBJECT
private slots:
    void secondUserCannotRedirectThePalette_data();
    void secondUserCannotRedirectThePalette();
    void secondUserCannotSwapOurFolder();
    void checkedFolderSwappedBeforeTheWrite_data();
    void checkedFolderSwappedBeforeTheWrite();
};

void HandoffRaceTest::secondUserCannotRedirectThePalette_data()
{
    QTest::addColumn<mode_t>("sharedMode");
    QTest::addColumn<QString>("refusal");
    // Like /tmp: the hand-off works in a private folder nobody else can rename.
    QTest::newRow("sticky folder") << mode_t(01777) << QString();
    // Anyone may rename anything here, so no name can be trusted: refused outright.
    QTest::newRow("folder without sticky bit")
        << mode_t(0777)
        << QStringLiteral("Der Ordner %1 für temporäre Dateien wird nicht verwendet, weil er auch "
                          "anderen Benutzern erlaubt, fremde Dateien darin zu ersetzen.");
}

void HandoffRaceTest::secondUserCannotRedirectThePalette()
{
    QFETCH(mode_t, sharedMode);
    QFETCH(QString, refusal);
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        QSKIP("needs root and setpriv to run a second user");

    FormFixture f;
    const auto path = [&](const char *name) { return f.dir.filePath(QString::fromUtf8(name)); };
    QVERIFY(::chmod(QFile::encodeName(f.dir.path()).constData(), 0755) == 0);
    QVERIFY(QDir().mkpath(path("shared")));
    QVERIFY(::chmod(QFile::encodeName(path("shared")).constData(), sharedMode) == 0);
    QVERIFY(QDir().mkpath(path("privat")));
    QVERIFY(::chmod(QFile::encodeName(path("privat")).constData(), 0700) == 0);
    const QByteArray secretText = "streng " + kSecret + "\n";
    const QByteArray secretPalette = "[Palette]\r\nFarbe1=" + kSecret + "\r\n";
    WriteBytes(path("privat/geheim.txt"), secretText);
    WriteBytes(path("privat/farbschema.tno"), secretPalette);
    QVERIFY(QDir().mkpath(path("beute")));
    QVERIFY(::chown(QFile::encodeName(path("beute")).constData(), 65534, 65534) == 0);
    WriteBytes(path("angriff.sh"), kAttack);

    QProcess attacker;
    attacker.start(setpriv,
                   {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups"), QStringLiteral("/bin/sh"), path("angriff.sh"),
                    path("shared"), path("privat"), path("beute/alles")});
    QVERIFY(attacker.waitForStarted());

    const QByteArray oldTemp = qgetenv("temp");
    qputenv("temp", QFile::encodeName(path("shared")));
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    TintoraPfad = QStringLiteral("/opt/tintora/tintora");
    for (int i = 0; i < kHandOffs; ++i)
        form.ToolButton5->click();
    qputenv("temp", oldTemp);
    attacker.kill();
    attacker.waitForFinished();

    // Nothing private was replaced, and nothing private reached the shared folder.
    QCOMPARE(ReadBytes(path("privat/geheim.txt")), secretText);
    QCOMPARE(ReadBytes(path("privat/farbschema.tno")), secretPalette);
    QVERIFY(!ReadBytes(path("beute/alles")).contains(kSecret));
    QDirIterator files(path("shared"), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (S_ISREG(LinkModeOf(file)))
            QVERIFY2(!ReadBytes(file).contains(kSecret), qPrintable(file));
    }

    if (!refusal.isEmpty()) {
        QCOMPARE(f.dialogs.errors, QStringList(kHandOffs, refusal.arg(path("shared"))));
        QVERIFY(f.starts.empty());
        return;
    }
    // Every hand-off went through, into a folder of ours that nobody else can enter.
    QCOMPARE(f.dialogs.errors, QStringList());
    QCOMPARE(f.starts.size(), size_t(kHandOffs));
    for (const FormFixture::Start &start : f.starts) {
        const QString folder = QFileInfo(start.argument).path();
        QVERIFY2(folder.startsWith(path("shared/imgpicker-0")), qPrintable(start.argument));
        QCOMPARE(LinkModeOf(folder), mode_t(S_IFDIR | 0700));
        QCOMPARE(QFileInfo(folder).ownerId(), uint(0));
    }
    QVERIFY(S_ISREG(LinkModeOf(f.starts.back().argument)));
    QVERIFY(ReadBytes(f.starts.back().argument).startsWith("[Palette]\r\nFarbe1="));
}

// "temp" names a folder of ours below a folder of another user, who swaps ours for an
// open one again and again: no palette may land in theirs.
void HandoffRaceTest::secondUserCannotSwapOurFolder()
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        QSKIP("needs root and setpriv to run a second user");

    FormFixture f;
    const auto path = [&](const char *name) { return f.dir.filePath(QString::fromUtf8(name)); };
    QVERIFY(::chmod(QFile::encodeName(f.dir.path()).constData(), 0755) == 0);
    QVERIFY(QDir().mkpath(path("fremd/temp")));
    QVERIFY(::chmod(QFile::encodeName(path("fremd/temp")).constData(), 0700) == 0);
    QVERIFY(::chown(QFile::encodeName(path("fremd")).constData(), 65534, 65534) == 0);
    QVERIFY(QDir().mkpath(path("laufzeit")));
    QVERIFY(::chmod(QFile::encodeName(path("laufzeit")).constData(), 0700) == 0);
    QVERIFY(QDir().mkpath(path("beute")));
    QVERIFY(::chown(QFile::encodeName(path("beute")).constData(), 65534, 65534) == 0);
    WriteBytes(path("tausch.sh"), kSwap);

    QProcess attacker;
    attacker.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups"), QStringLiteral("/bin/sh"),
                             path("tausch.sh"), path("fremd"), path("beute/alles")});
    QVERIFY(attacker.waitForStarted());

    const QByteArray oldTemp = qgetenv("temp");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("temp", QFile::encodeName(path("fremd/temp")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path("laufzeit")));
    TForm1 &form = f.Create();
    GrafikGeladen = true;
    TintoraPfad = QStringLiteral("/opt/tintora/tintora");
    for (int i = 0; i < kHandOffs * 2; ++i)
        form.ToolButton5->click();
    qputenv("temp", oldTemp);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    attacker.kill();
    attacker.waitForFinished();

    QVERIFY(!ReadBytes(path("beute/alles")).contains("Farbe1"));
    QCOMPARE(f.dialogs.errors, QStringList());
    QCOMPARE(f.starts.size(), size_t(kHandOffs * 2));
    for (const FormFixture::Start &start : f.starts)
        QCOMPARE(start.argument, path("laufzeit/farbschema.tno"));
}

void HandoffRaceTest::checkedFolderSwappedBeforeTheWrite_data()
{
    // The folder that is checked, and the folder "temp" names.
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("temp");
    QTest::newRow("folder of ours") << QStringLiteral("eigen") << QStringLiteral("eigen");
    QTest::newRow("private folder in a shared folder")
        << QStringLiteral("shared/imgpicker-0") << QStringLiteral("shared");
    QTest::newRow("runtime folder instead of one below another user's")
        << QStringLiteral("laufzeit") << QStringLiteral("fremd/temp");
}

// The moment between checking the folder and writing the palette, taken on purpose: the
// folder is renamed away and another user's folder that everybody can read is put in its
// place. The test does it as root; whoever owned a folder on the way could do the same.
// The palette must still land in the folder that was checked.
void HandoffRaceTest::checkedFolderSwappedBeforeTheWrite()
{
    QFETCH(QString, checked);
    QFETCH(QString, temp);
    if (::geteuid() != 0)
        QSKIP("needs root to give a folder to another user");

    FormFixture f;
    const auto path = [&](const QString &name) { return f.dir.filePath(name); };
    const auto native = [&](const QString &name) { return QFile::encodeName(path(name)); };
    QVERIFY(::chmod(native(QStringLiteral(".")).constData(), 0755) == 0);
    for (const char *folder : {"eigen", "shared", "fremd/temp", "laufzeit"}) {
        QVERIFY(QDir().mkpath(path(QString::fromUtf8(folder))));
        QVERIFY(::chmod(native(QString::fromUtf8(folder)).constData(), 0700) == 0);
    }
    QVERIFY(::chmod(native(QStringLiteral("shared")).constData(), 01777) == 0);
    QVERIFY(::chown(native(QStringLiteral("fremd")).constData(), 65534, 65534) == 0);
    Variable tempVariable("temp", path(temp));
    Variable runtimeVariable("XDG_RUNTIME_DIR", path(QStringLiteral("laufzeit")));
    TForm1 &form = f.Create();

    const HeldFolder folder = TempPaletteFolder();
    QCOMPARE(folder.Path(), path(checked));
    const QString away = checked + QStringLiteral("-weg");
    QVERIFY(::rename(native(checked).constData(), native(away).constData()) == 0);
    QVERIFY(::mkdir(native(checked).constData(), 0755) == 0);
    QVERIFY(::chown(native(checked).constData(), 65534, 65534) == 0);

    TIniFile ini(folder, TempPaletteName());
    form.PaletteSpeichern(ini);

    QCOMPARE(QDir(path(checked)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QVERIFY(
        ReadBytes(QDir(path(away)).filePath(TempPaletteName())).startsWith("[Palette]\r\nFarbe1="));
}

QTEST_MAIN(HandoffRaceTest)
#include "tst_handoffrace.moc"
