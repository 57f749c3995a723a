/*
 * Checks how desktop-entry Exec values become a command. SplitExecLine splits a line into words,
 * returning an empty optional when quoting is left open or a backslash ends the line. The unescape
 * rows show the order: UnescapeDesktopValue runs on the written value first, and SplitExecLine
 * runs on its result. ExpandFieldCodes then fills the words with one file's path or URL, the icon,
 * the name and the entry path. The test runs without a GUI.
 */
#include "platform/desktopentry.h"

#include <QtTest>

class DesktopEntryTest : public QObject {
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void unescapeThenSplit_data();
    void unescapeThenSplit();
    void fieldCodes_data();
    void fieldCodes();
};

void DesktopEntryTest::split_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("valid");

    // Runs of blanks and tabs separate words and produce no empty words. Field codes pass through
    // the split unchanged.
    QTest::newRow("plain words") << "tintora  --farben\t%f"
                                 << QStringList{"tintora", "--farben", "%f"} << true;
    QTest::newRow("quoted blanks") << R"("/opt/Farb Editor/tintora" %F)"
                                   << QStringList{"/opt/Farb Editor/tintora", "%F"} << true;
    QTest::newRow("escapes inside quotes")
        << R"(sh "a \"b\" \$HOME \`x\` c:\\d \n")"
        << QStringList{"sh", R"(a "b" $HOME `x` c:\d \n)"} << true;
    // Quotes only group; the text on either side joins the quoted part into one word.
    QTest::newRow("quote inside a word")
        << R"(--name="Farb Editor"x)" << QStringList{"--name=Farb Editorx"} << true;
    // An empty quoted word is kept, unlike the empty gaps between blanks.
    QTest::newRow("empty quoted word") << R"(prog "" %f)" << QStringList{"prog", "", "%f"} << true;
    QTest::newRow("backslash outside quotes")
        << R"(Farb\ Editor %f)" << QStringList{"Farb Editor", "%f"} << true;
    QTest::newRow("single quotes literal")
        << R"(sh -c 'echo "$1"' x %f)" << QStringList{"sh", "-c", R"(echo "$1")", "x", "%f"}
        << true;
    // Invalid lines yield no value, so the words column of these rows is never compared.
    QTest::newRow("open double quote") << R"("/opt/tintora %f)" << QStringList{} << false;
    QTest::newRow("open single quote") << R"(sh -c 'x %f)" << QStringList{} << false;
    QTest::newRow("trailing backslash") << R"(prog \)" << QStringList{} << false;
}

void DesktopEntryTest::split()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, words);
    QFETCH(bool, valid);

    const std::optional<QStringList> got = SplitExecLine(exec);
    QCOMPARE(got.has_value(), valid);
    if (valid)
        QCOMPARE(*got, words);
}

// The value escapes come off first, then the quoting: a wine-made entry writes one
// Windows backslash as four.
void DesktopEntryTest::unescapeThenSplit_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("words");

    // Unescaping the value turns each quadruple backslash into a double one, and the split inside
    // quotes turns that into one backslash.
    QTest::newRow("doubled escapes") << R"(wine "C:\\\\Programme\\\\Tintora.exe" %f)"
                                     << QStringList{"wine", R"(C:\Programme\Tintora.exe)", "%f"};
    // \s is a value escape for a space, so once unescaped it separates two words.
    QTest::newRow("space escape") << R"(tintora\s%f)" << QStringList{"tintora", "%f"};
    QTest::newRow("tab escape in quotes") << R"("a\tb")" << QStringList{"a\tb"};
}

void DesktopEntryTest::unescapeThenSplit()
{
    QFETCH(QString, written);
    QFETCH(QStringList, words);
    QCOMPARE(SplitExecLine(UnescapeDesktopValue(written)).value_or(QStringList{"(invalid)"}),
             words);
}

void DesktopEntryTest::fieldCodes_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QStringList>("expanded");

    const QString file = QStringLiteral("/tmp/Mein Ordner/farbschema.tno");
    // The URL form percent-encodes the space in the folder name.
    const QString url = QStringLiteral("file:///tmp/Mein%20Ordner/farbschema.tno");
    QTest::newRow("%f") << QStringList{"tintora", "%f"} << QString()
                        << QStringList{"tintora", file};
    QTest::newRow("%F") << QStringList{"tintora", "%F", "--neu"} << QString()
                        << QStringList{"tintora", file, "--neu"};
    // %u and %U give the file URL, while %f and %F give the plain path.
    QTest::newRow("%u") << QStringList{"tintora", "%u"} << QString() << QStringList{"tintora", url};
    QTest::newRow("%U") << QStringList{"tintora", "%U"} << QString() << QStringList{"tintora", url};
    // When the words hold no file code, the path is added as a final word.
    QTest::newRow("no code: file appended") << QStringList{"tintora", "--palette"} << QString()
                                            << QStringList{"tintora", "--palette", file};
    // A code inside a word is replaced in place, and the rest of the word is kept.
    QTest::newRow("inside a word") << QStringList{"tintora", "--datei=%f"} << QString()
                                   << QStringList{"tintora", "--datei=" + file};
    // %i becomes two words, --icon and the icon name. %c gives the name, %k the entry path, and %%
    // a single percent sign.
    QTest::newRow("icon, name, entry, percent")
        << QStringList{"tintora", "%i", "%c", "%k", "100%%", "%f"} << "tintora-icon"
        << QStringList{"tintora", "--icon", "tintora-icon", "Farb Editor", "/e/t.desktop",
                       "100%",    file};
    // With no icon, %i leaves no word at all, not an empty one.
    QTest::newRow("%i without icon")
        << QStringList{"tintora", "%i", "%f"} << QString() << QStringList{"tintora", file};
    // %d, %N and %m drop out, and the file still appears only once, at %f.
    QTest::newRow("retired codes vanish") << QStringList{"tintora", "%d", "%N", "%m", "%f"}
                                          << QString() << QStringList{"tintora", file};
    QTest::newRow("unknown code vanishes")
        << QStringList{"tintora", "%x", "%f"} << QString() << QStringList{"tintora", file};
    // An empty word written in the entry is kept; only words made of a code that expands to
    // nothing are removed.
    QTest::newRow("empty word of the entry stays")
        << QStringList{"tintora", "", "%f"} << QString() << QStringList{"tintora", "", file};
}

void DesktopEntryTest::fieldCodes()
{
    QFETCH(QStringList, words);
    QFETCH(QString, icon);
    QFETCH(QStringList, expanded);
    QCOMPARE(ExpandFieldCodes(words, QStringLiteral("/tmp/Mein Ordner/farbschema.tno"), icon,
                              QStringLiteral("Farb Editor"), QStringLiteral("/e/t.desktop")),
             expanded);
}

QTEST_GUILESS_MAIN(DesktopEntryTest)
#include "tst_desktopentry.moc"
