/*
 * Tests where SettingsFilePathFor puts tintorapicker.ini and how FolderOfFileName cuts a file name
 * down to its folder, using data-driven Qt Test rows. Each rule row builds a temporary tree
 * holding a regular file named "blocker" and resolves relative program folders inside that tree.
 * It then checks whether the settings path lands beside the program or in the config folder. The
 * config folder must exist afterwards only in the second case.
 */
#include "scheme/settingslocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsLocation : public QObject {
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void folderOfFileName_data();
    void folderOfFileName();
};

void TestSettingsLocation::rule_data()
{
    QTest::addColumn<QString>("executableDir");
    QTest::addColumn<bool>("iniBeside");
    QTest::addColumn<bool>("expectBeside");

    QTest::newRow("writable folder") << QStringLiteral("bin") << false << true;
    QTest::newRow("settings already beside") << QStringLiteral("bin") << true << true;
    // Root may write anywhere, so an unusable folder is one below a regular file.
    QTest::newRow("folder below a regular file") << QStringLiteral("blocker/bin") << false << false;
    // "gone" is never created, so this program folder does not exist at all.
    QTest::newRow("missing folder") << QStringLiteral("gone") << false << false;
    // Installed by the package manager: root can write there, but must not.
    QTest::newRow("system program folder") << QStringLiteral("/usr/bin") << false << false;
    QTest::newRow("merged-usr spelling") << QStringLiteral("/bin") << false << false;
    // Once the doubled separator and ".." are resolved this names /usr/bin, so the check has to
    // look past the spelling.
    QTest::newRow("system folder spelt loosely")
        << QStringLiteral("/usr//games/../bin") << false << false;
}

void TestSettingsLocation::rule()
{
    QFETCH(QString, executableDir);
    QFETCH(bool, iniBeside);
    QFETCH(bool, expectBeside);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Absolute rows stay as they are; relative ones go below the temporary folder, so
    // "blocker/bin" becomes <tmp>/blocker/bin, a folder that cannot exist because "blocker" is a
    // file.
    const QString exeDir =
        executableDir.startsWith(QLatin1Char('/')) ? executableDir : dir.filePath(executableDir);
    // Only the "bin" rows get a real folder; the other relative rows must stay missing or
    // impossible.
    if (executableDir == QLatin1String("bin"))
        QVERIFY(QDir().mkpath(exeDir));
    if (iniBeside) {
        QFile ini(exeDir + QStringLiteral("/tintorapicker.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
    }
    const QString configDir = dir.filePath(QStringLiteral("config/imgpicker"));

    const QString path = SettingsFilePathFor(exeDir, configDir);
    if (expectBeside) {
        QCOMPARE(path, exeDir + QStringLiteral("/tintorapicker.ini"));
        // Settings beside the program must not leave an unused config folder behind.
        QVERIFY(!QFileInfo::exists(configDir));
    } else {
        QCOMPARE(path, configDir + QStringLiteral("/tintorapicker.ini"));
        // The fallback creates the config folder itself, because the test never does.
        QVERIFY(QFileInfo(configDir).isDir());
    }
}

void TestSettingsLocation::folderOfFileName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");

    QTest::newRow("nested") << "/home/a/b.jpg"
                            << "/home/a";
    QTest::newRow("in root") << "/b.jpg"
                             << "/";
    // Empty and bare names give an empty folder, not ".".
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("bare name has no folder") << "rel.jpg"
                                             << "";
    QTest::newRow("relative folder") << "bilder/b.jpg"
                                     << "bilder";
    // The doubled separator is collapsed, so the result is "/home" rather than "/home/".
    QTest::newRow("doubled separator") << "/home//b.jpg"
                                       << "/home";
    QTest::newRow("blanks kept") << "/Eigene Bilder/b c.jpg"
                                 << "/Eigene Bilder";
}

void TestSettingsLocation::folderOfFileName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, folder);
    QCOMPARE(FolderOfFileName(fileName), folder);
}

QTEST_GUILESS_MAIN(TestSettingsLocation)
#include "tst_settingslocation.moc"
