/*
 * Checks JPEG and BMP loading against the libjpeg-turbo tools and Qt's BMP reader, along with the
 * loader's failure messages, its memory estimate and its memory cap. initTestCase encodes one
 * synthetic picture with cjpeg and derives truncated, renamed and header-patched copies from it.
 * matchesDjpeg decodes each file both with LoadPictureFile and with djpeg and demands identical
 * pixels. The failure rows compare the text of LoadMessage, and JpegDecodeMemory,
 * PictureMemoryLimit and PictureMemoryCap are called directly. The case is skipped unless both
 * cjpeg and djpeg are found.
 */
#include "picture/decode/jpegdecoder.h"
#include "picture/load/pictureloader.h"
#include "platform/error.h"
#include "support/files.h"
#include "support/picturecompare.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// A gradient with pseudo-random grain: photo-like enough that block smoothing and
// dithering change pixels, and an odd size so partial MCUs and chroma edges are hit.
QImage SourcePicture()
{
    // 301 x 199 is no multiple of 8 or 16 in either direction.
    QImage image(301, 199, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Linear congruential step; quint32 wraps modulo 2^32, so the sequence is the same on
            // every run.
            seed = seed * 1103515245 + 12345;
            // Bits from 16 up, taken modulo 48 and shifted, give a grain from -24 to 23.
            const int grain = int((seed >> 16) % 48) - 24;
            image.setPixel(x, y,
                           qRgb(qBound(0, x * 255 / 300 + grain, 255),
                                qBound(0, y * 255 / 198 + grain, 255),
                                qBound(0, (x + y) * 255 / 499 - grain, 255)));
        }
    }
    return image;
}

// Rewrites the frame size in the first SOF segment, leaving the tiny body as it is.
QByteArray WithFrameSize(QByteArray jpeg, int width, int height)
{
    // Starts after the two-byte SOI marker.
    qsizetype i = 2;
    // Makes sure the bytes i to i+8 of a segment header and frame size exist.
    while (i + 9 < jpeg.size()) {
        const auto marker = uchar(jpeg[i + 1]);
        // 0xC0 to 0xC2 are the baseline, extended sequential and progressive SOF markers. After
        // the marker come a two-byte length and a precision byte, then height and width, each
        // big-endian, at offsets 5 to 8.
        if (marker >= 0xC0 && marker <= 0xC2) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width);
            return jpeg;
        }
        // Skips the two marker bytes plus the segment length, which counts its own two bytes; an
        // empty array comes back when no SOF is found.
        i += 2 + (uchar(jpeg[i + 2]) << 8 | uchar(jpeg[i + 3]));
    }
    return {};
}

// Repeats the last scan so the file holds far more scans than any real picture.
QByteArray WithRepeatedLastScan(const QByteArray &jpeg, int copies)
{
    // The last SOS marker starts the last scan, which runs up to the EOI marker in the final two
    // bytes.
    const qsizetype lastScan = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const QByteArray scan = jpeg.mid(lastScan, jpeg.size() - 2 - lastScan);
    // Original data without EOI, then the extra copies of the scan, then EOI again; with 1100
    // copies the file exceeds the 1000-scan limit the failure row expects.
    return jpeg.left(jpeg.size() - 2) + scan.repeated(copies) + QByteArray("\xFF\xD9", 2);
}

} // namespace

class TestPictureLoader : public QObject {
    Q_OBJECT

private:
    QString path(const QString &name) const { return dir_.filePath(name); }
    // The QVERIFY2 checks inside record a failure and return from runTool only, so the calling
    // slot keeps running.
    void runTool(const QString &tool, const QStringList &args, bool warningsOk = false);

    QTemporaryDir dir_;
    // Full paths found in initTestCase; empty when the tool is missing, which skips the case.
    QString cjpeg_;
    QString djpeg_;

private slots:
    void initTestCase();
    void matchesDjpeg_data();
    void matchesDjpeg();
    void bitmaps_data();
    void bitmaps();
    void failures_data();
    void failures();
    void memoryEstimate_data();
    void memoryEstimate();
    void claimsTheDataCannotHold_data();
    void claimsTheDataCannotHold();
    void bytesDecodeLikeFiles();
    void memoryCap_data();
    void memoryCap();
};

void TestPictureLoader::runTool(const QString &tool, const QStringList &args, bool warningsOk)
{
    QProcess process;
    process.start(tool, args);
    QVERIFY2(process.waitForFinished(60000), qPrintable(tool));
    // djpeg exits with 2 when it only warned, e.g. about a truncated file.
    const int code = process.exitCode();
    QVERIFY2(code == 0 || (warningsOk && code == 2), process.readAllStandardError().constData());
}

void TestPictureLoader::initTestCase()
{
    QVERIFY(dir_.isValid());
    cjpeg_ = QStandardPaths::findExecutable(QStringLiteral("cjpeg"));
    djpeg_ = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (cjpeg_.isEmpty() || djpeg_.isEmpty())
        QSKIP("cjpeg/djpeg (libjpeg-turbo-progs) not installed");

    // PPM is an input format cjpeg reads.
    QVERIFY(SourcePicture().save(path("source.ppm"), "PPM"));
    const QString source = path("source.ppm");
    // Four encodings at quality 85: baseline and progressive, each in colour and greyscale.
    runTool(cjpeg_, {"-quality", "85", "-outfile", path("base.jpg"), source});
    runTool(cjpeg_, {"-quality", "85", "-progressive", "-outfile", path("prog.jpg"), source});
    runTool(cjpeg_, {"-quality", "85", "-grayscale", "-outfile", path("grey.jpg"), source});
    runTool(cjpeg_, {"-quality", "85", "-grayscale", "-progressive", "-outfile",
                     path("greyprog.jpg"), source});

    const QByteArray base = ReadBytes(path("base.jpg"));
    const QByteArray prog = ReadBytes(path("prog.jpg"));
    // Cut at 60 % and 40 % of their length; djpeg decodes what is there with a warning.
    WriteBytes(path("base-cut.jpg"), base.left(base.size() * 6 / 10));
    WriteBytes(path("prog-cut.jpg"), prog.left(prog.size() * 4 / 10));
    // The same baseline bytes under other names, to show the route does not follow the name:
    // .jpeg, .wmf, no extension, and a double extension.
    WriteBytes(path("copy.jpeg"), base);
    WriteBytes(path("copy.wmf"), base);
    WriteBytes(path("noextension"), base);
    WriteBytes(path("photo.bmp.jpg"), base);
    WriteBytes(path("many-scans.jpg"), WithRepeatedLastScan(prog, 1100));
    // Only the frame size changes; the body still holds the 301 x 199 data.
    WriteBytes(path("huge.jpg"), WithFrameSize(base, 65500, 65500));
    WriteBytes(path("huge-prog.jpg"), WithFrameSize(prog, 65500, 65500));
    WriteBytes(path("large-prog.jpg"), WithFrameSize(prog, 20000, 15000));
    WriteBytes(path("large.jpg"), WithFrameSize(base, 20000, 15000));
    WriteBytes(path("cut-photo.jpg"), WithFrameSize(base, 4000, 3000));
    WriteBytes(path("not-a-jpeg.jpg"), "this is no picture at all");
    WriteBytes(path("empty.jpg"), {});

    QVERIFY(SourcePicture().save(path("FOTO.BMP"), "BMP"));
    QVERIFY(SourcePicture().convertToFormat(QImage::Format_Indexed8).save(path("indexed.bmp")));
    QByteArray hugeBitmap = ReadBytes(path("FOTO.BMP"));
    // A BMP's info header keeps width at offset 18 and height at 22, as signed 32-bit
    // little-endian values; 200000 x 200000 is forty billion pixels.
    qToLittleEndian<qint32>(200000, hugeBitmap.data() + 18);
    qToLittleEndian<qint32>(200000, hugeBitmap.data() + 22);
    WriteBytes(path("huge.bmp"), hugeBitmap);
    // 30 bytes keep the 14-byte file header but cut the info header short.
    WriteBytes(path("damaged.bmp"), ReadBytes(path("FOTO.BMP")).left(30));
    WriteBytes(path("garbage.bmp"), "definitely not a bitmap");
    // JPEG bytes under a .bmp name; the expected message is the bitmap one.
    WriteBytes(path("jpeg-named.bmp"), base);
    // A directory with a .jpg name, for the "path is a folder" message.
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder.jpg")));
}

void TestPictureLoader::matchesDjpeg_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("djpegArgs");
    QTest::addColumn<bool>("grey");

    // The integer DCT matches the loader. Greyscale is quantized with one pass to 236 colours with
    // Floyd-Steinberg dithering, so djpeg writes a palette picture like the loader's Indexed8.
    const QStringList colour{"-dct", "int", "-ppm"};
    const QStringList grey{"-dct", "int", "-colors", "236", "-dither", "fs", "-onepass", "-pnm"};
    QTest::newRow("baseline colour") << "base.jpg" << colour << false;
    QTest::newRow("progressive colour") << "prog.jpg" << colour << false;
    QTest::newRow("truncated baseline") << "base-cut.jpg" << colour << false;
    QTest::newRow("truncated progressive") << "prog-cut.jpg" << colour << false;
    QTest::newRow("greyscale") << "grey.jpg" << grey << true;
    QTest::newRow("greyscale progressive") << "greyprog.jpg" << grey << true;
    QTest::newRow(".jpeg takes the JPEG route") << "copy.jpeg" << colour << false;
    QTest::newRow(".wmf takes the JPEG route") << "copy.wmf" << colour << false;
    QTest::newRow("no extension takes the JPEG route") << "noextension" << colour << false;
    QTest::newRow("only the last dot counts") << "photo.bmp.jpg" << colour << false;
}

void TestPictureLoader::matchesDjpeg()
{
    QFETCH(QString, file);
    QFETCH(QStringList, djpegArgs);
    QFETCH(bool, grey);

    const QImage image = LoadPictureFile(path(file));
    // Colour files come out as RGB888, greyscale files as Indexed8.
    QCOMPARE(image.format(), grey ? QImage::Format_Indexed8 : QImage::Format_RGB888);

    // Warnings allowed, since djpeg exits with 2 on the truncated files.
    runTool(djpeg_, djpegArgs + QStringList{"-outfile", path("expected.pnm"), path(file)}, true);
    const QImage expected(path("expected.pnm"));
    QCOMPARE(image.size(), expected.size());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The first differing pixel fails the row, with both colours printed in hex.
            if (image.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(image.pixel(x, y), 8, 16)
                                     .arg(expected.pixel(x, y), 8, 16)));
        }
    }

    // The truncated progressive file lacks the high AC coefficients, which is where block
    // smoothing (djpeg's default) changes pixels; make sure the fixture really shows that.
    if (file == QLatin1String("prog-cut.jpg")) {
        runTool(djpeg_,
                QStringList{"-nosmooth"} + djpegArgs +
                    QStringList{"-outfile", path("unsmoothed.pnm"), path(file)},
                true);
        // QImage equality also compares formats, hence the conversion; the unsmoothed decode must
        // differ from the loader's result.
        QVERIFY(QImage(path("unsmoothed.pnm")).convertToFormat(QImage::Format_RGB888) != image);
    }
}

void TestPictureLoader::bitmaps_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("upper-case .BMP") << "FOTO.BMP";
    QTest::newRow("8-bit palette") << "indexed.bmp";
}

void TestPictureLoader::bitmaps()
{
    QFETCH(QString, file);
    const QImage image = LoadPictureFile(path(file));
    // Qt's BMP reader, with the format forced, gives the reference.
    const QImage expected(path(file), "BMP");
    QCOMPARE(image.size(), QSize(301, 199));
    // Both are converted to RGB32 so that only the pixels, not the formats, are compared.
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32),
             expected.convertToFormat(QImage::Format_RGB32));
}

void TestPictureLoader::failures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");

    // %1 is the full path, %2 the reason the system gave.
    const QString cannotOpen = QStringLiteral("Datei %1 kann nicht geöffnet werden. %2");
    const QString jpegError = QStringLiteral("JPEG-Fehler #%1");
    const QString noMemory = QStringLiteral("Zu wenig Arbeitsspeicher");
    const QString badBitmap = QStringLiteral("Bitmap ist ungültig");

    QTest::newRow("missing JPEG") << "missing.jpg"
                                  << cannotOpen.arg(path("missing.jpg"),
                                                    "Die Datei wurde nicht gefunden");
    QTest::newRow("missing bitmap")
        << "missing.bmp" << cannotOpen.arg(path("missing.bmp"), "Die Datei wurde nicht gefunden");
    // A path under a regular file reports "not found".
    QTest::newRow("parent is a file")
        << "base.jpg/inner.jpg"
        << cannotOpen.arg(path("base.jpg/inner.jpg"), "Die Datei wurde nicht gefunden");
    QTest::newRow("folder") << "folder.jpg"
                            << cannotOpen.arg(path("folder.jpg"), "Der Pfad ist ein Ordner");
    // The numbers are libjpeg's error codes from jerror.h, so the expected text follows the linked
    // library.
    QTest::newRow("not a JPEG") << "not-a-jpeg.jpg" << jpegError.arg(JERR_NO_SOI);
    QTest::newRow("empty file") << "empty.jpg" << jpegError.arg(JERR_INPUT_EMPTY);
    QTest::newRow("too many scans")
        << "many-scans.jpg"
        << QStringLiteral("JPEG-Fehler: Die Datei hat mehr als 1000 Bilddurchläufe");
    QTest::newRow("65500x65500 baseline header") << "huge.jpg" << noMemory;
    QTest::newRow("65500x65500 progressive header") << "huge-prog.jpg" << noMemory;
    QTest::newRow("200000x200000 bitmap header") << "huge.bmp" << noMemory;
    QTest::newRow("cut-off bitmap header") << "damaged.bmp" << badBitmap;
    QTest::newRow("garbage bitmap") << "garbage.bmp" << badBitmap;
    QTest::newRow("JPEG named .bmp") << "jpeg-named.bmp" << badBitmap;
}

void TestPictureLoader::failures()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    // The cap is half the machine's memory; a big enough machine may take the claim.
    if (file.startsWith(QLatin1String("huge")) && file.endsWith(QLatin1String(".jpg")) &&
        JpegDecodeMemory(ReadBytes(path(file))) <= PictureMemoryLimit())
        QSKIP("this machine has memory enough for the claimed picture");
    QCOMPARE(LoadMessage(path(file)), message);
}

void TestPictureLoader::memoryEstimate_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("atLeast");

    // 20000x15000 RGB is 900 MB of pixels; progressive adds 900 MB of 4:2:0 coefficients.
    QTest::newRow("20000x15000 progressive photo")
        << "large-prog.jpg" << qint64(1800) * 1000 * 1000;
    // 65500 x 65500 x 3 bytes is 12,870,750,000, just over the bound; a baseline file needs no
    // coefficient buffer.
    QTest::newRow("65500x65500 header") << "huge.jpg" << qint64(12870) * 1000 * 1000;
}

void TestPictureLoader::memoryEstimate()
{
    QFETCH(QString, file);
    QFETCH(qint64, atLeast);
    const qint64 needed = JpegDecodeMemory(ReadBytes(path(file)));
    // Enough to refuse what cannot fit, not so much that real photos are turned away.
    QVERIFY2(needed >= atLeast && needed < atLeast * 11 / 10, qPrintable(QString::number(needed)));
}

void TestPictureLoader::claimsTheDataCannotHold_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("claimed");
    QTest::addColumn<bool>("refused");

    // Each holds the few kilobytes of a 301x199 picture.
    QTest::newRow("baseline claiming 20000x15000") << "large.jpg" << QSize(20000, 15000) << true;
    QTest::newRow("progressive claiming 20000x15000")
        << "large-prog.jpg" << QSize(20000, 15000) << true;
    // What is left of a 12-megapixel photo cut off early still opens, grey where data ends.
    QTest::newRow("baseline claiming 4000x3000") << "cut-photo.jpg" << QSize(4000, 3000) << false;
}

void TestPictureLoader::claimsTheDataCannotHold()
{
    QFETCH(QString, file);
    QFETCH(QSize, claimed);
    QFETCH(bool, refused);
    if (!refused) {
        QCOMPARE(LoadPictureFile(path(file)).size(), claimed);
        return;
    }
    // The message names the claimed width and height, with the multiplication sign between them.
    QCOMPARE(LoadMessage(path(file)),
             QStringLiteral("JPEG-Fehler: Die Datei ist viel zu klein für %1 × %2 Bildpunkte")
                 .arg(claimed.width())
                 .arg(claimed.height()));
}

void TestPictureLoader::bytesDecodeLikeFiles()
{
    // With false, JPEG bytes decode like the JPEG file; with true, BMP bytes decode like the BMP
    // file, and JPEG bytes given true must throw EImgError.
    QCOMPARE(DecodePictureBytes(ReadBytes(path("prog.jpg")), false),
             LoadPictureFile(path("prog.jpg")));
    QCOMPARE(DecodePictureBytes(ReadBytes(path("FOTO.BMP")), true),
             LoadPictureFile(path("FOTO.BMP")));
    QVERIFY_THROWS_EXCEPTION(EImgError, DecodePictureBytes(ReadBytes(path("base.jpg")), true));
}

void TestPictureLoader::memoryCap_data()
{
    QTest::addColumn<qint64>("physical");
    QTest::addColumn<qint64>("addressable");
    QTest::addColumn<qint64>("cap");
    // GB here is 2^30.
    constexpr qint64 GB = qint64(1) << 30;
    // Rows: half of 16 GB is 8 GB; 3 halves to 1 with integer rounding; a 2 GB address space caps
    // at 2 GB rather than half of it; unknown memory (0) gives 4 GB. 2^62 stands for an address
    // space too large to matter.
    QTest::newRow("half of 16 GB") << 16 * GB << (qint64(1) << 62) << 8 * GB;
    QTest::newRow("odd amount rounds down") << qint64(3) << 100 * GB << qint64(1);
    QTest::newRow("32-bit address space") << 16 * GB << 2 * GB << 2 * GB;
    QTest::newRow("memory unknown") << qint64(0) << (qint64(1) << 62) << 4 * GB;
}

void TestPictureLoader::memoryCap()
{
    QFETCH(qint64, physical);
    QFETCH(qint64, addressable);
    QFETCH(qint64, cap);
    QCOMPARE(PictureMemoryCap(physical, addressable), cap);
}

// A QCoreApplication is enough; nothing here shows a widget.
QTEST_GUILESS_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
