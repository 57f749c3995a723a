#include "platform/launcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestLauncher : public QObject {
    Q_OBJECT

private slots:
    void argumentArrivesVerbatim_data();
    void argumentArrivesVerbatim();
    void missingProgram_data();
    void missingProgram();
};

void TestLauncher::argumentArrivesVerbatim_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("argument");

    QTest::newRow("plain") << QStringLiteral("editor") << QStringLiteral("/tmp/farbschema.tno");
    QTest::newRow("blanks in both paths") << QStringLiteral("Eigene Programme/Farb Editor")
                                          << QStringLiteral("/tmp/Temp Ordner/farbschema.tno");
    QTest::newRow("quotes and command substitution")
        << QStringLiteral("editor")
        << QStringLiteral("\"a b\" 'c' $(touch INJECTED) `touch INJECTED`; touch INJECTED");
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

    QVERIFY(StartProgram(program, argument));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 10000);

    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("1\n") + argument + '\n');
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("INJECTED"))));
}

void TestLauncher::missingProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("empty name") << QString();
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/Farb Editor/editor");
}

void TestLauncher::missingProgram()
{
    QFETCH(QString, program);
    QVERIFY(!StartProgram(program, QStringLiteral("x")));
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
