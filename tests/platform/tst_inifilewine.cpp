// TIniFile against the Windows profile functions themselves (GetPrivateProfileStringW,
// WritePrivateProfileStringW), run under wine through a tiny Windows program, on a
// table of odd files. All questions go to wine in one batch, since starting it costs
// far more than answering.
#include "platform/inifile.h"
#include "support/files.h"

#include <QDir>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

const QString kDefault = QStringLiteral("<DEF>");

struct Probe {
    QString section;
    QString key;
};

struct Write {
    QString section;
    QString key;
    QString value;
};

struct Case {
    const char *name;
    std::optional<QByteArray> content; // none: the file does not exist yet
    std::optional<Write> write;
    QList<Probe> probes;
};

QByteArray Utf16(const char *utf8, QStringConverter::Encoding order)
{
    QStringEncoder encoder(order);
    const QByteArray mark = order == QStringConverter::Utf16LE ? "\xFF\xFE" : "\xFE\xFF";
    return mark + QByteArray(encoder(QString::fromUtf8(utf8)));
}

template <size_t N> QByteArray Bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

// Files on which both must give the same answers: read as they are, or read back
// after one write (each side writes its own copy; wine reads both).
QList<Case> Agreed()
{
    const QByteArray bom = "\xEF\xBB\xBF";
    return {
        {"plain", Bytes("[A]\r\nx=1\r\n"), {}, {{"A", "x"}, {"A", "y"}, {"B", "x"}}},
        {"LF line ends", Bytes("[A]\nx=1\ny=2\n"), {}, {{"A", "y"}}},
        {"lone CR line ends", Bytes("[A]\rx=1\ry=2\r[B]\rz=3"), {}, {{"A", "y"}, {"B", "z"}}},
        {"UTF-8 byte-order mark", bom + "[Palette]\r\nFarbe1=5\r\n", {}, {{"Palette", "Farbe1"}}},
        {"UTF-16 LE",
         Utf16("[A]\r\nx=Grün\r\n[Ä]\r\ny=1", QStringConverter::Utf16LE),
         {},
         {{"A", "x"}, {"Ä", "y"}}},
        {"UTF-16 BE", Utf16("[A]\r\nx=Grün\r\n", QStringConverter::Utf16BE), {}, {{"A", "x"}}},
        {"UTF-16 LE with lone CR",
         Utf16("[A]\rx=1\ry=2", QStringConverter::Utf16LE),
         {},
         {{"A", "y"}}},
        {"quotes",
         Bytes("[A]\r\nd = \" a b \"\r\ns='q'\r\nu=\"a'\r\no=\"abc\r\ne=\"\"\r\nt=\"\"a\"\"\r\n"),
         {},
         {{"A", "d"}, {"A", "s"}, {"A", "u"}, {"A", "o"}, {"A", "e"}, {"A", "t"}}},
        {"blanks and tabs",
         Bytes(" [ \tPalette  ]\r\n \t x \t=\t hello world \t\r\n"),
         {},
         {{"Palette", "x"}}},
        {"duplicates",
         Bytes("[A]\r\nx=1\r\nX=2\r\n[a]\r\nx=3\r\ny=4\r\n"),
         {},
         {{"A", "x"}, {"A", "y"}}},
        {"comments and lines without equals",
         Bytes("[A]\r\n  ;x=1\r\nx\r\n; y=2\r\n"),
         {},
         {{"A", "x"}, {"A", "y"}}},
        {"key before any section", Bytes("x=1\r\n[A]\r\n"), {}, {{"A", "x"}}},
        {"text after the bracket", Bytes("[A] ; note\r\nx=1\r\n"), {}, {{"A", "x"}}},
        {"equals and brackets in values",
         Bytes("[A]\r\nx=a=b\r\ny=[B]\r\n[B]\r\nz=1\r\n"),
         {},
         {{"A", "x"}, {"A", "y"}, {"B", "z"}}},
        {"blank lines and empty value",
         Bytes("\r\n\r\n[A]\r\n\r\nx=\r\n\r\ny=2\r\n"),
         {},
         {{"A", "x"}, {"A", "y"}}},
        {"names in other case, key with a blank",
         Bytes("[PALETTE]\r\nfarbe1=7\r\nmy key=8\r\n"),
         {},
         {{"Palette", "FARBE1"}, {"palette", "my key"}}},
        {"long value", "[A]\r\nx=" + QByteArray(3000, 'a') + "\r\n", {}, {{"A", "x"}}},
        {"8-bit value", Bytes("[A]\r\nname=Gr\xFCn\r\n"), {}, {{"A", "name"}}},

        {"write into a new file", {}, Write{"Palette", "Farbe1", "255"}, {{"Palette", "Farbe1"}}},
        {"write over a key in other case",
         Bytes("[palette]\r\nfarbe3=1\r\nFarbe4=2\r\n"),
         Write{"Palette", "Farbe3", "9"},
         {{"Palette", "farbe3"}, {"Palette", "Farbe4"}}},
        {"write a key before a comment and the next section",
         Bytes("[A]\r\nx=1\r\n\r\n; note\r\n[B]\r\ny=2\r\n"),
         Write{"A", "z", "3"},
         {{"A", "x"}, {"A", "z"}, {"B", "y"}}},
        {"write a new section",
         Bytes("[A]\r\nx=1"),
         Write{"B", "y", "2"},
         {{"A", "x"}, {"B", "y"}}},
        {"write the first of duplicates",
         Bytes("[A]\r\nx=1\r\nX=2\r\n[a]\r\ny=2\r\n"),
         Write{"A", "y", "5"},
         {{"A", "x"}, {"A", "y"}}},
        {"write beside a byte-order mark",
         bom + "[Palette]\r\nFarbe1=5\r\n",
         Write{"palette", "farbe1", "7"},
         {{"Palette", "Farbe1"}}},
        {"write into UTF-16 LE",
         Utf16("[A]\r\nx=Grün\r\n", QStringConverter::Utf16LE),
         Write{"A", "y", "Weiß"},
         {{"A", "x"}, {"A", "y"}}},
        {"write into UTF-16 BE",
         Utf16("[A]\r\nx=Grün\r\n", QStringConverter::Utf16BE),
         Write{"A", "x", "9"},
         {{"A", "x"}}},
        {"write between lone CR lines",
         Bytes("[A]\rx=1\ry=2\r[B]\rz=3\r"),
         Write{"A", "x", "3"},
         {{"A", "x"}, {"A", "y"}, {"B", "z"}}},
        {"write after a line ending in a lone CR",
         Bytes("[A]\r\nk=\"v\"\r"),
         Write{"A", "z", "3"},
         {{"A", "k"}, {"A", "z"}}},
        {"write a value with blanks and quotes",
         Bytes("[A]\r\n"),
         Write{"A", "x", "  \"a\"  "},
         {{"A", "x"}}},
        {"write next to a commented key",
         Bytes("[A]\r\n;x=1\r\n"),
         Write{"A", "x", "2"},
         {{"A", "x"}}},
    };
}

// Where TIniFile answers otherwise on purpose; both answers are pinned, so a change
// on either side shows up here.
struct Difference {
    const char *name;
    QByteArray content;
    Probe probe;
    QString ours;
    QString windows;
};

QList<Difference> Differences()
{
    return {
        // A line starting with ";" is a comment, as every hand-edited palette treats it.
        {"comment line as a key", Bytes("[A]\r\n;x=1\r\n"), {"A", ";x"}, kDefault, "1"},
        // A header without "]" still names a section: files edited by hand keep working.
        {"header without closing bracket", Bytes("[A\r\nx=1\r\n"), {"A", "x"}, "1", kDefault},
        // 8-bit text is UTF-8 where it is valid UTF-8; the platform's files are.
        {"UTF-8 without byte-order mark",
         Bytes("[A]\r\nname=Gr\xC3\xBCn\r\n"),
         {"A", "name"},
         QString::fromUtf8("Grün"),
         QString::fromUtf8("GrÃ¼n")},
        // Lines before the first header belong to no section the program can name.
        {"key before any section, nameless section",
         Bytes("x=1\r\n[A]\r\n"),
         {"", "x"},
         kDefault,
         "1"},
    };
}

} // namespace

class TestIniFileWine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void agrees_data();
    void agrees();
    void differsOnPurpose_data();
    void differsOnPurpose();

private:
    QString FilePath(const QString &name) const;
    QString Ask(const QString &command, const QString &file, const QString &section,
                const QString &key, const QString &value = {});

    QTemporaryDir dir_;
    QStringList commands_;
    QStringList answers_;
    QMap<QString, qsizetype> answerIndex_;
};

QString TestIniFileWine::FilePath(const QString &name) const
{
    return dir_.filePath(name);
}

// Queues one question and returns its key for the answers.
QString TestIniFileWine::Ask(const QString &command, const QString &file, const QString &section,
                             const QString &key, const QString &value)
{
    const QString id = QStringList{command, file, section, key}.join(QLatin1Char('|'));
    if (answerIndex_.contains(id))
        return id;
    const QString windowsPath = QStringLiteral("Z:") + QDir::toNativeSeparators(file).replace(
                                                           QLatin1Char('/'), QLatin1Char('\\'));
    QStringList fields{command, windowsPath, section, key};
    if (command == QLatin1String("set"))
        fields << value;
    answerIndex_.insert(id, commands_.size());
    commands_ << fields.join(QLatin1Char('\t'));
    return id;
}

void TestIniFileWine::initTestCase()
{
#if !defined(IMGPICKER_WINE) || !defined(IMGPICKER_INIPROBE)
    QSKIP("wine or the MinGW compiler is not installed");
#else
    QVERIFY(dir_.isValid());
    const QList<Case> cases = Agreed();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const QString ours = FilePath(QStringLiteral("ours-%1.ini").arg(i));
        const QString theirs = FilePath(QStringLiteral("theirs-%1.ini").arg(i));
        if (c.content) {
            WriteBytes(ours, *c.content);
            WriteBytes(theirs, *c.content);
        }
        if (!c.write)
            continue;
        TIniFile ini(ours);
        ini.WriteString(c.write->section, c.write->key, c.write->value);
        ini.UpdateFile();
        Ask(QStringLiteral("set"), theirs, c.write->section, c.write->key, c.write->value);
    }
    for (qsizetype i = 0; i < cases.size(); ++i) {
        for (const Probe &probe : cases[i].probes) {
            Ask(QStringLiteral("get"), FilePath(QStringLiteral("ours-%1.ini").arg(i)),
                probe.section, probe.key);
            Ask(QStringLiteral("get"), FilePath(QStringLiteral("theirs-%1.ini").arg(i)),
                probe.section, probe.key);
        }
    }
    const QList<Difference> differences = Differences();
    for (qsizetype i = 0; i < differences.size(); ++i) {
        const QString file = FilePath(QStringLiteral("difference-%1.ini").arg(i));
        WriteBytes(file, differences[i].content);
        Ask(QStringLiteral("get"), file, differences[i].probe.section, differences[i].probe.key);
    }

    const QString commandFile = FilePath(QStringLiteral("commands.txt"));
    const QString answerFile = FilePath(QStringLiteral("answers.txt"));
    WriteBytes(commandFile, commands_.join(QLatin1Char('\n')).toUtf8() + '\n');
    QProcess wine;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A prefix of its own inside the build folder, made on the first run; no
    // debugging noise and no offer to install .NET or a browser engine.
    environment.insert(QStringLiteral("WINEPREFIX"), QStringLiteral(IMGPICKER_WINEPREFIX));
    environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    environment.remove(QStringLiteral("DISPLAY"));
    wine.setProcessEnvironment(environment);
    wine.start(
        QStringLiteral(IMGPICKER_WINE),
        {QStringLiteral(IMGPICKER_INIPROBE),
         QStringLiteral("Z:") + QString(commandFile).replace(QLatin1Char('/'), QLatin1Char('\\')),
         QStringLiteral("Z:") + QString(answerFile).replace(QLatin1Char('/'), QLatin1Char('\\'))});
    QVERIFY2(wine.waitForFinished(240000), "wine did not finish");
    answers_ = QString::fromUtf8(ReadBytes(answerFile)).split(QLatin1Char('\n'));
    QVERIFY2(answers_.size() > commands_.size(), wine.readAllStandardError().constData());
#endif
}

void TestIniFileWine::agrees_data()
{
    QTest::addColumn<qsizetype>("index");
    const QList<Case> cases = Agreed();
    for (qsizetype i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << i;
}

void TestIniFileWine::agrees()
{
    QFETCH(qsizetype, index);
    const Case c = Agreed()[index];
    const QString ours = FilePath(QStringLiteral("ours-%1.ini").arg(index));
    const QString theirs = FilePath(QStringLiteral("theirs-%1.ini").arg(index));
    if (c.write) {
        const qsizetype set = answerIndex_.value(
            QStringList{"set", theirs, c.write->section, c.write->key}.join(QLatin1Char('|')));
        QCOMPARE(answers_[set], QStringLiteral("1"));
    }
    const TIniFile ini(ours);
    for (const Probe &probe : c.probes) {
        const auto answer = [&](const QString &file) {
            return answers_[answerIndex_.value(
                QStringList{"get", file, probe.section, probe.key}.join(QLatin1Char('|')))];
        };
        const QString windowsOnOurs = answer(ours);
        // What we read is what Windows reads, from our file ...
        QCOMPARE(ini.ReadString(probe.section, probe.key, kDefault), windowsOnOurs);
        // ... and our write reads back to Windows as its own write does.
        QCOMPARE(windowsOnOurs, answer(theirs));
    }
}

void TestIniFileWine::differsOnPurpose_data()
{
    QTest::addColumn<qsizetype>("index");
    const QList<Difference> differences = Differences();
    for (qsizetype i = 0; i < differences.size(); ++i)
        QTest::newRow(differences[i].name) << i;
}

void TestIniFileWine::differsOnPurpose()
{
    QFETCH(qsizetype, index);
    const Difference d = Differences()[index];
    const QString file = FilePath(QStringLiteral("difference-%1.ini").arg(index));
    const TIniFile ini(file);
    QCOMPARE(ini.ReadString(d.probe.section, d.probe.key, kDefault), d.ours);
    QCOMPARE(answers_[answerIndex_.value(
                 QStringList{"get", file, d.probe.section, d.probe.key}.join(QLatin1Char('|')))],
             d.windows);
}

QTEST_GUILESS_MAIN(TestIniFileWine)
#include "tst_inifilewine.moc"
