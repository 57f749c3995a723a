/*
 * Checks the command line three ways: parse hands argument lists to CommandLine and compares the
 * chosen action, the picture file, the text it would show and the screen flag.
 * helpNamesEveryShortcut looks for each key combination as an entry in HelpText.
 * programAnswersWithoutADisplay runs the built program and compares its exit code and both output
 * streams exactly. Each _data function fills rows whose columns its slot reads back with QFETCH,
 * in the same order.
 */
#include "main/commandline.h"

#include <QProcess>
#include <QtTest>

using Action = CommandLine::Action;
// Lets Action serve as a QTest column type; addColumn<Action> and QFETCH need it registered.
Q_DECLARE_METATYPE(CommandLine::Action)

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void helpNamesEveryShortcut_data();
    void helpNamesEveryShortcut();
    void programAnswersWithoutADisplay_data();
    void programAnswersWithoutADisplay();
};

void CommandLineTest::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("saying");

    const QString exe = QStringLiteral("imgpicker");
    QTest::newRow("nothing") << QStringList{exe} << Action::Run << QString() << QString();
    QTest::newRow("one picture") << QStringList{exe, "/b/Urlaub 1.jpg"} << Action::Run
                                 << "/b/Urlaub 1.jpg" << QString();
    QTest::newRow("dash name after --")
        << QStringList{exe, "--", "-x.jpg"} << Action::Run << "-x.jpg" << QString();
    QTest::newRow("option name after --")
        << QStringList{exe, "--", "--help"} << Action::Run << "--help" << QString();
    // Qt's own options are passed over, including the value that follows -platform, so a.bmp is
    // still taken as the one picture.
    QTest::newRow("Qt's own options pass")
        << QStringList{exe, "-platform", "wayland", "-style=fusion", "-reverse", "a.bmp"}
        << Action::Run << "a.bmp" << QString();
    QTest::newRow("--help") << QStringList{exe, "--help"} << Action::ShowHelp << QString()
                            << "Tastenkürzel:";
    QTest::newRow("-h before a file")
        << QStringList{exe, "-h", "a.jpg"} << Action::ShowHelp << QString() << "Aufruf: imgpicker";
    QTest::newRow("--version") << QStringList{exe, "--version"} << Action::ShowVersion << QString()
                               << "imgpicker " IMGPICKER_VERSION "\n";
    QTest::newRow("-v") << QStringList{exe, "-v"} << Action::ShowVersion << QString()
                        << "imgpicker " IMGPICKER_VERSION "\n";
    QTest::newRow("unknown long option") << QStringList{exe, "--bunt", "a.jpg"} << Action::Refuse
                                         << QString() << "Unbekannte Option „--bunt“.";
    QTest::newRow("unknown option with value") << QStringList{exe, "--farbe=rot"} << Action::Refuse
                                               << QString() << "Unbekannte Option „--farbe“.";
    // A name starting with a dash is refused unless it follows --, and the text shows the form
    // with -- that would open it.
    QTest::newRow("dash name without --")
        << QStringList{exe, "-x.jpg"} << Action::Refuse << QString() << "imgpicker -- -x.jpg";
    QTest::newRow("two pictures") << QStringList{exe, "a.jpg", "b.jpg"} << Action::Refuse
                                  << QString() << "nur eine Bilddatei";
    // -platform as the last argument has no value left to take, so the whole line is refused.
    QTest::newRow("value missing") << QStringList{exe, "-platform"} << Action::Refuse << QString()
                                   << "Befehlszeile nicht verstanden";
    QTest::newRow("--screen") << QStringList{exe, "--screen"} << Action::Run << QString()
                              << QString();
    // The file is still recorded when --screen and a picture rule each other out; only the action
    // says the line is refused.
    QTest::newRow("--screen and a picture")
        << QStringList{exe, "--screen", "a.jpg"} << Action::Refuse << "a.jpg"
        << "schließen einander aus";
}

void CommandLineTest::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, file);
    QFETCH(QString, saying);

    const CommandLine line(arguments);
    QCOMPARE(line.action(), action);
    QCOMPARE(line.file(), file);
    // saying only has to appear somewhere in the text, so each row names just the part that
    // matters for it.
    QVERIFY2(line.text().contains(saying), qPrintable(line.text()));
    // screen() follows whether --screen appears anywhere, even on the refused line with a picture.
    QCOMPARE(line.screen(), arguments.contains(QStringLiteral("--screen")));
    // Every refusal also points the user to the help option.
    if (action == Action::Refuse)
        QVERIFY(line.text().contains(QStringLiteral("imgpicker --help")));
}

void CommandLineTest::helpNamesEveryShortcut_data()
{
    QTest::addColumn<QString>("shortcut");
    for (const char *key :
         {"Entf",      "Strg+C",     "Strg+Umschalt+C", "Strg+E",          "Strg+Umschalt+E",
          "Strg+V",    "Strg+Z",     "Strg+Y",          "Strg+Umschalt+Z", "Strg+Mausrad",
          "Strg+Plus", "Strg+Minus", "Strg+0",          "Strg+1",          "Umschalt+Mausrad",
          "Esc",       "Alt+F4",     "Alt+Plus",        "Alt+Minus",       "Alt+M",
          "Strg+B",    "Strg+I"})
        QTest::newRow(key) << QString::fromUtf8(key);
}

void CommandLineTest::helpNamesEveryShortcut()
{
    QFETCH(QString, shortcut);
    // Each key starts an entry of its own, or follows another key of the same entry.
    const QRegularExpression entry(QStringLiteral("\n  (\\S+, )?") +
                                   QRegularExpression::escape(shortcut) +
                                   QStringLiteral("(,| {2,})"));
    // The shortcut is escaped because keys such as "Strg+Plus" hold '+'; unescaped it would be a
    // repetition. The pattern wants a line starting with two spaces, at most one other key and ",
    // " before it, then a comma or two or more spaces, so "\n  Strg+Z, Strg+Y   …" matches Strg+Y.
    QVERIFY(entry.match(CommandLine::HelpText()).hasMatch());
}

void CommandLineTest::programAnswersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // Help and version go to standard output unchanged, with exit code 0 and nothing on standard
    // error.
    QTest::newRow("help") << QStringList{"--help"} << 0 << CommandLine::HelpText() << QString();
    QTest::newRow("version") << QStringList{"--version"} << 0 << CommandLine::VersionText()
                             << QString();
    // An unknown option exits with 2, writes nothing to standard output and exactly CommandLine's
    // own text for the same arguments to standard error.
    QTest::newRow("unknown option")
        << QStringList{"--bunt"} << 2 << QString() << CommandLine({"imgpicker", "--bunt"}).text();
}

// The real program, pointed at an X display that is not there: had it made its window
// system connection, it would fail instead of answering.
void CommandLineTest::programAnswersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // No X server answers on display 999, so a program that opened a window system connection
    // before answering would fail.
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":999"));
    // Runs the program in a UTF-8 locale, matching the fromUtf8 used below on its output.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(IMGPICKER_EXE), arguments);
    // waitForFinished gives false when 30 seconds pass or the program never starts.
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), out);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), err);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
