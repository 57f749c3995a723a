/*
 * Runs the built program with --extract on a generated BMP and holds each result against the
 * colours PaletteExtractor finds in process: printed hex lines, files in each output format read
 * by an independent Python reader, the .tno file read through TIniFile, and refusals by exit code
 * and message. initTestCase has to run first, because it makes the picture and all_, which every
 * later test uses.
 */
#include "picture/extract/paletteextractor.h"
#include "picture/load/pictureloader.h"
#include "platform/handlerguard.h"
#include "platform/inifile.h"
#include "support/palettereader.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The defaults stay when the program times out or does not exit normally, so every comparison on a
// failed run fails.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// The real program, with an X display that is not there: extracting must not need one.
Run RunProgram(const QStringList &arguments)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":999"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(IMGPICKER_EXE), arguments);
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return {};
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

// One "#RRGGBB" line per colour, alpha masked off and padded to six digits: qRgb(40, 0, 255) gives
// "#2800FF".
QString HexLines(const QList<QRgb> &colours)
{
    QString text;
    for (QRgb c : colours)
        text += QStringLiteral("#%1\n").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    return text;
}

// What the independent reader makes of a file, as "R G B" lines.
QString ReadBack(const QString &format, const QString &path)
{
    // Output from a failed reader, or with no tab at all, is returned as it is so the comparison
    // shows it; otherwise everything after the first tab of each line is kept.
    const QString output = ReadWithPython(format, path);
    if (output.startsWith(QLatin1String("reader failed")) || !output.contains('\t'))
        return output;
    QString colours;
    for (const QString &line : output.split('\n', Qt::SkipEmptyParts))
        colours += line.section('\t', 1) + '\n';
    return colours;
}

QString RgbLines(const QList<QRgb> &colours)
{
    QString text;
    for (QRgb c : colours)
        text += QStringLiteral("%1 %2 %3\n").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    return text;
}

} // namespace

class ExtractCommandTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printsTheColours_data();
    void printsTheColours();
    void writesEveryFormat_data();
    void writesEveryFormat();
    void paletteFileTakesTheFirstSixteen();
    void refusesBadInput_data();
    void refusesBadInput();

private:
    QTemporaryDir dir_;
    QString picture_;
    QList<QRgb> all_; // every colour of the picture, as the program finds them
};

void ExtractCommandTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Twenty blocks of different colours, in falling sizes, so the order is known too.
    QImage image(210, 20, QImage::Format_RGB32);
    // Block i is 20 − i pixels wide, and 20 + 19 + … + 1 = 210 fills the width. Block 3, for
    // example, covers columns 57 to 73 in qRgb(70, 35, 219), since 3 × 97 = 291 and 291 % 256 =
    // 35.
    int x = 0;
    for (int i = 0; i < 20; ++i) {
        const QRgb c = qRgb(40 + 10 * i, (i * 97) % 256, 255 - 12 * i);
        for (int end = x + 20 - i; x < end; ++x)
            for (int y = 0; y < 20; ++y)
                image.setPixel(x, y, c);
    }
    // A space and a non-ASCII letter in the name make the program take such a path from its
    // arguments.
    picture_ = dir_.filePath(QStringLiteral("Blöcke 1.bmp"));
    QVERIFY(image.save(picture_, "BMP"));
    // A limit of 256 gives every colour the picture holds; the count of 20 confirms one colour per
    // block.
    all_ = PaletteExtractor::Extract(LoadPictureFile(picture_), QRect(), {}, 256);
    QCOMPARE(all_.size(), 20);
}

void ExtractCommandTest::printsTheColours_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("count");
    QTest::newRow("default 16") << QStringList{} << 16;
    QTest::newRow("--colours 3") << QStringList{"--colours", "3"} << 3;
    QTest::newRow("--colours=1") << QStringList{"--colours=1"} << 1;
    // Asking for more colours than the picture holds prints only the 20 it has.
    QTest::newRow("more than the picture has") << QStringList{"--colours", "256"} << 20;
}

void ExtractCommandTest::printsTheColours()
{
    QFETCH(QStringList, options);
    QFETCH(int, count);
    const Run run = RunProgram(QStringList{"--extract"} + options + QStringList{picture_});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out,
             HexLines(PaletteExtractor::Extract(LoadPictureFile(picture_), QRect(), {}, count)));
    // Each colour is exactly one line, so the line count equals the number asked for.
    QCOMPARE(run.out.count('\n'), count);
}

void ExtractCommandTest::writesEveryFormat_data()
{
    QTest::addColumn<QString>("suffix");
    // "GPL" checks that the suffix is matched in any case; the reader is given it in lower case.
    for (const char *suffix : {"gpl", "ase", "soc", "css", "txt", "GPL"})
        QTest::newRow(suffix) << QString::fromLatin1(suffix);
}

void ExtractCommandTest::writesEveryFormat()
{
    QFETCH(QString, suffix);
    const QString file = dir_.filePath(QStringLiteral("schema.") + suffix);
    const Run run = RunProgram({"--extract", "--colours", "20", picture_, "--output", file});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // With --output the colours go to the file, none to standard output.
    QCOMPARE(run.out, QString());
    QCOMPARE(ReadBack(suffix.toLower(), file), RgbLines(all_));
}

void ExtractCommandTest::paletteFileTakesTheFirstSixteen()
{
    const QString file = dir_.filePath(QStringLiteral("schema.tno"));
    const Run run = RunProgram({"--extract", "--colours", "20", picture_, "--output", file});
    QCOMPARE(run.status, 0);
    // A .tno file holds only 16 colours; the program says so on standard error but still exits
    // with 0.
    QVERIFY2(run.err.contains(QStringLiteral("ersten 16 von 20")), qPrintable(run.err));
    TIniFile ini(file);
    for (int n = 1; n <= 16; ++n) {
        const QRgb c = all_[n - 1];
        // Each slot stores red | green << 8 | blue << 16: qRgb(40, 0, 255) is stored as 40 + 255 ×
        // 65536 = 16711720, and its FarbeGes entry is 1.
        QCOMPARE(
            ini.ReadString(QStringLiteral("Palette"), QStringLiteral("Farbe%1").arg(n), QString())
                .toInt(),
            qRed(c) | qGreen(c) << 8 | qBlue(c) << 16);
        QCOMPARE(ini.ReadString(QStringLiteral("Palette"), QStringLiteral("FarbeGes%1").arg(n),
                                QString())
                     .toInt(),
                 1);
    }
    // Three colours leave the other slots empty, as the window saves empty slots.
    QCOMPARE(RunProgram({"--extract", "--colours", "3", picture_, "--output", file}).status, 0);
    // Writing three colours over the same file leaves slot 3 filled and slot 4 empty, with
    // FarbeGes4 at 0 and Farbe4 holding the value the window saves for an empty slot.
    TIniFile again(file);
    QCOMPARE(
        again.ReadString(QStringLiteral("Palette"), QStringLiteral("FarbeGes3"), QString()).toInt(),
        1);
    QCOMPARE(
        again.ReadString(QStringLiteral("Palette"), QStringLiteral("FarbeGes4"), QString()).toInt(),
        0);
    QCOMPARE(
        again.ReadString(QStringLiteral("Palette"), QStringLiteral("Farbe4"), QString()).toInt(),
        -16777201);
}

void ExtractCommandTest::refusesBadInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("saying");

    const QString missing = dir_.filePath(QStringLiteral("fehlt.jpg"));
    const QString garbage = dir_.filePath(QStringLiteral("kaputt.jpg"));
    QFile bad(garbage);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The file starts with the JPEG start marker but holds no picture, so loading it has to fail.
    bad.write("\xFF\xD8\xFF\xE0 not really a picture");
    bad.close();
    // The expected message comes from the same loader in process, so the program must report
    // loading errors exactly as the window does.
    auto loadMessage = [](const QString &path) {
        return ErrorBoxText(CaughtError([&] { LoadPictureFile(path); }).value_or(QString()));
    };
    // A folder that is a regular file cannot hold anything, even for root.
    const QString blocked = picture_ + QStringLiteral("/schema.gpl");

    // Files that cannot be loaded or written exit with 1; a command line that is not understood
    // exits with 2.
    QTest::newRow("missing picture")
        << QStringList{"--extract", missing} << 1 << loadMessage(missing);
    QTest::newRow("not a picture")
        << QStringList{"--extract", garbage} << 1 << loadMessage(garbage);
    QTest::newRow("unwritable output") << QStringList{"--extract", picture_, "--output", blocked}
                                       << 1 << "kann nicht geschrieben werden";
    QTest::newRow("no picture") << QStringList{"--extract"} << 2 << "braucht eine Bilddatei";
    QTest::newRow("two pictures") << QStringList{"--extract", picture_, picture_} << 2
                                  << "nur eine Bilddatei";
    // Zero, numbers beyond 256, negative numbers, words and fractions are each refused with the
    // same range message.
    for (const char *count : {"0", "257", "-3", "zehn", "4.5"})
        QTest::newRow(qPrintable(QStringLiteral("--colours %1").arg(count)))
            << QStringList{"--extract", "--colours", count, picture_} << 2 << "von 1 bis 256";
    // png is not one of the formats the program can write.
    QTest::newRow("unknown suffix")
        << QStringList{"--extract", picture_, "--output", "a.png"} << 2 << "nicht „a.png“";
    // --colours or --output, in either spelling, is refused without --extract.
    QTest::newRow("--colours alone") << QStringList{"--colours", "4", picture_} << 2
                                     << "„--colours“ gilt nur zusammen mit „--extract“";
    QTest::newRow("--output alone") << QStringList{picture_, "--output=a.gpl"} << 2
                                    << "„--output“ gilt nur zusammen mit „--extract“";
}

void ExtractCommandTest::refusesBadInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, saying);
    const Run run = RunProgram(arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, QString());
    // Refuses an empty saying, so a row whose expected text came out empty, such as a picture that
    // loads after all, cannot pass by containing nothing.
    QVERIFY2(!saying.isEmpty() && run.err.contains(saying), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(ExtractCommandTest)
#include "tst_extractcommand.moc"
