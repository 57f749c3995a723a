// Every file of the public BMP Suite against the suite's reference pictures, and as the
// picture view shows it. The suite
// lives outside the project; without it these tests are skipped.
#include "picture/decode/bmp/bmpdecoder.h"
#include "picture/view/timage.h"
#include "platform/error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Passed to DecodeBitmap as its memory limit: 4 shifted left by 30 is 4294967296 bytes (4 GiB).
// The qint64 cast keeps the shift from overflowing int.
constexpr qint64 kMemoryLimit = qint64(4) << 30;
// The exact message text the bad-file table expects for "invalid" rows, and the questionable table
// expects for rows with no reference; it is compared whole, so any change to the decoder's wording
// breaks these rows.
const QString kInvalid = QStringLiteral("Bitmap ist ungültig");
// Expected whole for the "memory" row of the bad-file table, where the file asks for more than
// kMemoryLimit.
const QString kNoMemory = QStringLiteral("Zu wenig Arbeitsspeicher");

QString SuiteDir()
{
    // The build supplies the suite's location as a string literal; every file, reference and
    // files.tsv path is joined onto it.
    return QStringLiteral(IMGPICKER_BMPSUITE_DIR);
}

// A failed decode leaves image null and puts the reason in error; a successful one leaves error
// empty, which is what the tests check first.
struct Outcome {
    QImage image;
    QString error;
};

Outcome Decode(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields its own message instead of an exception, so the test
    // fails with that text rather than a decoder error.
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("cannot open %1").arg(path)};
    try {
        // Only EImgError is turned into a message; any other exception leaves Decode and fails the
        // test.
        return {DecodeBitmap(&file, kMemoryLimit), {}};
    } catch (const EImgError &error) {
        return {{}, error.message()};
    }
}

// Leaves freed heap blocks full of a pattern, so a decoder that hands out memory it never
// wrote gives different pixels than it did before.
void ScribbleHeap(qsizetype bytes)
{
    // The eight blocks are kept alive together, so they are all filled before any of them is freed
    // on return.
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 8; ++i) {
        blocks.emplace_back(new char[size_t(bytes)]);
        // Each block gets its own fill byte, from 0xA5 for the first up to 0xAC for the eighth.
        std::memset(blocks.back().get(), 0xA5 + i, size_t(bytes));
    }
}

// How a decoded picture is held against its reference.
struct Match {
    // Absolute difference allowed in each of red, green and blue. With tolerance 1, 127 against
    // 128 passes and 126 against 128 fails.
    int tolerance = 0; // per channel
    // Swaps red and green in the reference pixel before comparing. The decoded pixel is left as it
    // is.
    bool redGreenSwapped = false;
};

// What a press on each pixel would pick, against the reference. The decoder leaves alpha
// out, so pixels the reference makes fully transparent (and stores as black) carry no
// colour to compare.
QString Difference(const QImage &image, const QString &referencePath, Match match = {})
{
    // Converting to ARGB32 makes pixel() carry the reference's alpha, which the transparent-pixel
    // skip below reads. A missing or unreadable reference loads as a null image.
    const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_ARGB32);
    if (reference.isNull())
        return QStringLiteral("no reference %1").arg(referencePath);
    // Checked before the loop, so pixel() is never called outside either image.
    if (image.size() != reference.size())
        return QStringLiteral("size %1x%2 instead of %3x%4")
            .arg(image.width())
            .arg(image.height())
            .arg(reference.width())
            .arg(reference.height());
    const auto near = [&](int a, int b) { return qAbs(a - b) <= match.tolerance; };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb got = image.pixel(x, y);
            QRgb want = reference.pixel(x, y);
            // Reference pixels with alpha 0 are skipped. Partly transparent ones are still
            // compared by colour.
            if (qAlpha(want) == 0)
                continue;
            if (match.redGreenSwapped)
                want = qRgb(qGreen(want), qRed(want), qBlue(want));
            // The decoded pixel must also be fully opaque. The first pixel that differs ends the
            // scan, so only one pixel is reported.
            if (qAlpha(got) != 255 || !near(qRed(got), qRed(want)) ||
                !near(qGreen(got), qGreen(want)) || !near(qBlue(got), qBlue(want)))
                return QStringLiteral("pixel %1,%2 is %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(got, 8, 16, QLatin1Char('0'))
                    .arg(want | 0xFF000000, 8, 16, QLatin1Char('0'));
        }
    }
    // An empty string means every compared pixel matched.
    return {};
}

} // namespace

// Each *_data slot fills the rows that its namesake test reads with QFETCH.
class TestBmpSuite : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void goodFilesMatchTheirReference_data();
    void goodFilesMatchTheirReference();
    void questionableFilesAsDecided_data();
    void questionableFilesAsDecided();
    void badFilesRefusedOrSteady_data();
    void badFilesRefusedOrSteady();
    void shownIsPicked_data();
    void shownIsPicked();
};

void TestBmpSuite::initTestCase()
{
    // QSKIP here skips every test in the class, not only this function.
    if (!QDir(SuiteDir()).exists())
        QSKIP("BMP Suite not present");
}

void TestBmpSuite::goodFilesMatchTheirReference_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reference");
    // Reads the suite's table of files. Each line holds tab-separated fields, with a file path
    // first and its reference picture second.
    QFile table(SuiteDir() + QStringLiteral("/files.tsv"));
    QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().split('\t');
        // Only files under "g/" with at least two fields become rows. Their path keeps the "g/"
        // prefix and is also the row name.
        if (fields.size() >= 2 && fields[0].startsWith("g/"))
            QTest::newRow(fields[0].constData())
                << QString::fromUtf8(fields[0]) << QString::fromUtf8(fields[1]);
    }
}

void TestBmpSuite::goodFilesMatchTheirReference()
{
    QFETCH(QString, file);
    QFETCH(QString, reference);
    const Outcome outcome = Decode(SuiteDir() + '/' + file);
    // A decode error fails the row before any pixel is compared.
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    const QString difference =
        Difference(outcome.image, SuiteDir() + QStringLiteral("/reference/") + reference);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestBmpSuite::questionableFilesAsDecided_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reference"); // empty: refused as invalid
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<bool>("redGreenSwapped");

    // Pixels that run-length data skips are palette entry 0 (the "-0" renderings).
    const char *const decided[][2] = {
        {"pal1p1.bmp", "pal1p1.png"},
        {"pal2.bmp", "pal2.png"},
        {"pal2color.bmp", "pal2color.png"},
        {"pal4rletrns.bmp", "pal4rletrns-0.png"},
        {"pal4rlecut.bmp", "pal4rlecut-0.png"},
        {"pal8rletrns.bmp", "pal8rletrns-0.png"},
        {"pal8rlecut.bmp", "pal8rlecut-0.png"},
        {"pal8offs.bmp", "pal8.png"},
        {"pal8oversizepal.bmp", "pal8.png"},
        {"pal8os2-sz.bmp", "pal8.png"},
        {"pal8os2-hs.bmp", "pal8.png"},
        {"pal8os2sp.bmp", "pal8.png"},
        {"pal8os2v2.bmp", "pal8.png"},
        {"pal8os2v2-16.bmp", "pal8.png"},
        {"pal8os2v2-sz.bmp", "pal8.png"},
        {"pal8os2v2-40sz.bmp", "pal8.png"},
        {"rgb24rle24.bmp", "pal8.png"},
        {"pal1huffmsb.bmp", ""},
        {"rgb16faketrns.bmp", "rgb16.png"},
        {"rgb16-231.bmp", "rgb16-231.png"},
        {"rgb16-3103.bmp", "rgb16-3103.png"},
        {"rgba16-4444.bmp", "rgba16-4444.png"},
        {"rgba16-5551.bmp", "rgba16-5551.png"},
        {"rgba16-1924.bmp", "rgba16-1924.png"},
        {"rgb24largepal.bmp", "rgb24.png"},
        {"rgb24prof.bmp", "rgb24.png"},
        {"rgb24lprof.bmp", "rgb24.png"},
        {"rgb24jpeg.bmp", ""},
        {"rgb24png.bmp", ""},
        {"rgb32h52.bmp", "rgb24.png"},
        {"rgb32-xbgr.bmp", "rgb24.png"},
        {"rgb32fakealpha.bmp", "rgb24.png"},
        {"rgb32-7187.bmp", "rgb32-7187.png"},
        {"rgba32-1.bmp", "rgba32.png"},
        {"rgba32-2.bmp", "rgba32.png"},
        {"rgba32-1010102.bmp", "rgba32-1010102.png"},
        {"rgba32-81284.bmp", "rgba32-81284.png"},
        {"rgba32-61754.bmp", "rgba32-61754.png"},
        {"rgba32abf.bmp", "rgba32.png"},
        {"rgba32h56.bmp", "rgba32.png"},
        {"rgba64.bmp", ""},
    };
    // Table rows compare exactly and without swapping. The row name is the bare file name, while
    // the path gets the "q/" folder.
    for (const auto &row : decided)
        QTest::newRow(row[0]) << QStringLiteral("q/") + row[0] << QString::fromUtf8(row[1]) << 0
                              << false;
    // Its channels hold more than 8 bits of the suite's gradient, and the reference shows
    // them cut down rather than rounded.
    QTest::newRow("rgb32-111110.bmp") << "q/rgb32-111110.bmp"
                                      << "rgb24.png" << 1 << false;
    // Its profile would swap the channels back; pictures show their stored values.
    QTest::newRow("rgb24prof2.bmp") << "q/rgb24prof2.bmp"
                                    << "rgb24.png" << 0 << true;
}

void TestBmpSuite::questionableFilesAsDecided()
{
    QFETCH(QString, file);
    QFETCH(QString, reference);
    QFETCH(int, tolerance);
    QFETCH(bool, redGreenSwapped);
    const Outcome outcome = Decode(SuiteDir() + '/' + file);
    // No reference means the file must be refused with exactly kInvalid, and nothing else is
    // checked.
    if (reference.isEmpty()) {
        QCOMPARE(outcome.error, kInvalid);
        return;
    }
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    // The row's tolerance and swap flag are passed on to Difference as a Match.
    const QString difference =
        Difference(outcome.image, SuiteDir() + QStringLiteral("/reference/") + reference,
                   {tolerance, redGreenSwapped});
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestBmpSuite::badFilesRefusedOrSteady_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error"); // empty: decodes

    // In the second field, "invalid" and "memory" name the expected message, and an empty field
    // means the file must decode.
    const char *const expected[][2] = {
        {"badbitcount.bmp", "invalid"},
        {"badbitssize.bmp", ""},
        {"baddens1.bmp", ""},
        {"baddens2.bmp", ""},
        {"badfilesize.bmp", ""},
        {"badheadersize.bmp", "invalid"},
        {"badpalettesize.bmp", ""},
        {"badplanes.bmp", "invalid"},
        {"badrle.bmp", ""},
        {"badrle4.bmp", ""},
        {"badrle4bis.bmp", ""},
        {"badrle4ter.bmp", ""},
        {"badrlebis.bmp", ""},
        {"badrleter.bmp", ""},
        {"badwidth.bmp", "invalid"},
        {"pal8badindex.bmp", ""},
        {"reallybig.bmp", "memory"},
        {"rgb16-880.bmp", ""},
        {"rletopdown.bmp", "invalid"},
        {"shortfile.bmp", ""},
    };
    for (const auto &row : expected) {
        // Maps the table word to the message the decoder must give. For example, "memory" becomes
        // kNoMemory and "" an empty string.
        const QString error = qstrcmp(row[1], "invalid") == 0  ? kInvalid
                              : qstrcmp(row[1], "memory") == 0 ? kNoMemory
                                                               : QString();
        QTest::newRow(row[0]) << QStringLiteral("b/") + row[0] << error;
    }
}

void TestBmpSuite::badFilesRefusedOrSteady()
{
    QFETCH(QString, file);
    QFETCH(QString, error);
    const Outcome first = Decode(SuiteDir() + '/' + file);
    // The message is compared exactly, so a file expected to decode also fails here if it reports
    // any error.
    QCOMPARE(first.error, error);
    if (!error.isEmpty())
        return;
    // Between the two decodes, freed heap is filled with blocks the size of the first picture. A
    // second result that differs shows the decoder depended on memory it never wrote.
    ScribbleHeap(first.image.sizeInBytes());
    const Outcome second = Decode(SuiteDir() + '/' + file);
    QCOMPARE(second.image, first.image);
}

void TestBmpSuite::shownIsPicked_data()
{
    QTest::addColumn<QString>("file");
    // Every .bmp in all three folders is used, whether or not a table lists it. Row names are
    // "folder/name".
    for (const char *folder : {"g", "q", "b"}) {
        const QDir dir(SuiteDir() + '/' + folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.bmp")}, QDir::Files))
            QTest::newRow(qPrintable(folder + ('/' + name))) << dir.filePath(name);
    }
}

// Whatever a file holds (alpha, a colour profile, a short palette), the picture view must
// draw exactly the colour that a press on that pixel picks.
void TestBmpSuite::shownIsPicked()
{
    QFETCH(QString, file);
    const Outcome outcome = Decode(file);
    // Files the decoder refuses pass here without any check, since there is no picture to show.
    if (!outcome.error.isEmpty())
        return;
    TImage view;
    view.setPicture(outcome.image);
    // grab() renders the view into a pixmap, which is converted so its pixels can be read.
    const QImage shown = view.grab().toImage();
    // The view must draw the picture at its own size, so each grabbed pixel lines up with the same
    // picture pixel.
    QCOMPARE(shown.size(), outcome.image.size());
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // The drawn colour is compared with what view.pixel returns for the same spot. The
            // first mismatch ends the test.
            if (shown.pixel(x, y) != view.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 shows %3 but picks %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(shown.pixel(x, y), 8, 16, QLatin1Char('0'))
                                     .arg(view.pixel(x, y), 8, 16, QLatin1Char('0'))));
        }
    }
}

QTEST_MAIN(TestBmpSuite)
#include "tst_bmpsuite.moc"
