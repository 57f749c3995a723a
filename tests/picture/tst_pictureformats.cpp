/*
 * Checks the picture loader's output for PNG, GIF, WebP, TIFF and SVG against ImageMagick, along
 * with its error messages, its refusal of oversized pictures and the choice of decoder by content.
 * initTestCase builds every input once in a temporary directory: it runs convert, writes small
 * SVGs by hand, and truncates or patches the bytes of the generated files. The data rows name
 * these files, so a new row needs its file made there first. reference() has convert produce the
 * first frame as 16-bit RGBA and blends it over white itself, and matchesReference compares the
 * loader's result with that within a per-row tolerance. The whole case is skipped when convert
 * cannot be found.
 */
#include "picture/load/pictureloader.h"
#include "platform/error.h"
#include "support/files.h"
#include "support/picturecompare.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

const QString kColordProfiles = QStringLiteral("/usr/share/color/icc/colord/");

} // namespace

// All inputs and scratch outputs live in dir_ for the whole run; the slots read the names
// initTestCase wrote.
class TestPictureFormats : public QObject {
    Q_OBJECT

private:
    QString path(const QString &name) const { return dir_.filePath(name); }
    // Returns true only when the tool ends within 60 seconds with exit code 0; otherwise it logs
    // the tool, its arguments and its standard error output.
    bool run(const QString &tool, const QStringList &args);
    QImage reference(const QString &file, QSize size);

    // QTemporaryDir removes the directory and everything in it when the test object is destroyed.
    QTemporaryDir dir_;

private slots:
    void initTestCase();
    void matchesReference_data();
    void matchesReference();
    void svgDrawsAtNaturalSize();
    void unreadableFilesNameTheFile_data();
    void unreadableFilesNameTheFile();
    void hugeClaimsRefused_data();
    void hugeClaimsRefused();
    void routeFollowsContent_data();
    void routeFollowsContent();
};

bool TestPictureFormats::run(const QString &tool, const QStringList &args)
{
    QProcess process;
    process.start(tool, args);
    // waitForFinished also returns false when the tool could not be started, so a missing program
    // fails here rather than hanging.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << tool << args << process.readAllStandardError();
        return false;
    }
    return true;
}

// ImageMagick's reading of the first frame as 16-bit samples, laid over white and rounded
// to 8 bits here, in floating point, so the reference is as exact as the file allows.
QImage TestPictureFormats::reference(const QString &file, QSize size)
{
    // One scratch name serves every row; each call overwrites the previous reference.
    const QString out = path(QStringLiteral("reference.rgba"));
    // "[0]" picks the first frame or page; "-alpha set" forces four channels even for opaque
    // files, so the layout is always RGBA; "-depth 16 -endian MSB" gives two big-endian bytes per
    // sample.
    if (!run(QStringLiteral("convert"), {path(file) + QStringLiteral("[0]"), "-alpha", "set",
                                         "-depth", "16", "-endian", "MSB", "rgba:" + out}))
        return {};
    const QByteArray raw = ReadBytes(out);
    // Eight bytes per pixel (four samples of two bytes), e.g. 37 x 23 needs 6808 bytes. The size
    // comes from the loader's image, so a loader that got the size wrong yields a null reference
    // and the row fails.
    if (raw.size() != qsizetype(size.width()) * size.height() * 8)
        return {};
    QImage image(size, QImage::Format_RGB32);
    const auto *samples = reinterpret_cast<const uchar *>(raw.constData());
    // Reads the i-th 16-bit sample and scales it to 0..1; the bytes 0x80 0x00 give 32768 / 65535,
    // just over 0.5.
    auto sample = [&](qsizetype i) {
        return ((samples[2 * i] << 8) | samples[2 * i + 1]) / 65535.0;
    };
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Index of the pixel's first sample, four samples per pixel.
            const qsizetype at = (qsizetype(y) * size.width() + x) * 4;
            const double alpha = sample(at + 3);
            int rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = int(std::lround((sample(at + c) * alpha + 1 - alpha) * 255));
            image.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
        }
    }
    return image;
}

void TestPictureFormats::initTestCase()
{
    QVERIFY(dir_.isValid());
    // A skip in initTestCase skips every test slot of the case.
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
        QSKIP("ImageMagick not installed");

    const QString gradient = path("gradient.ppm");
    const QString alpha = path("alpha.png");
    // The 37 x 23 size is odd in both directions; the 8-bit plasma becomes the source for most
    // other files.
    QVERIFY(run("convert",
                {"-size", "37x23", "plasma:red-blue", "-seed", "3", "-depth", "8", gradient}));
    // The white-to-black gradient has its own alpha turned off and is copied in as the opacity of
    // the plasma picture.
    QVERIFY(run("convert", {gradient, "(", "-size", "37x23", "gradient:white-black", ")", "-alpha",
                            "off", "-compose", "copy_opacity", "-composite", alpha}));

    // Each entry is a convert argument list whose last item is a bare output name. In the
    // two-input entries only the first copy is rotated, so a loader that takes the wrong frame or
    // page shows a difference.
    const QList<QStringList> fixtures{
        {gradient, "rgb8.png"},
        {gradient, "-colors", "12", "-type", "Palette", "palette.png"},
        {gradient, "-colorspace", "gray", "grey8.png"},
        {gradient, "-colorspace", "gray", "-depth", "16", "grey16.png"},
        {"-size", "37x23", "gradient:#102A33-#F1E0D5", "-depth", "16", "rgb16.png"},
        {alpha, "-depth", "16", "alpha16.png"},
        {alpha, "-colors", "8", "gifalpha.gif"},
        {gradient, "-rotate", "90", gradient, "-colors", "32", "anim.gif"},
        {gradient, "-quality", "80", "lossy.webp"},
        {alpha, "-define", "webp:lossless=true", "alpha.webp"},
        {gradient, "-rotate", "180", gradient, "pages.tif"},
        {"-size", "37x23", "gradient:#102A33-#F1E0D5", "-depth", "16", "rgb16.tif"},
        {alpha, "alpha.tif"},
    };
    for (const QStringList &args : fixtures) {
        QStringList withOutput = args;
        // Only the output name is bare; the inputs are already full paths.
        withOutput.last() = path(withOutput.last());
        QVERIFY(run("convert", withOutput));
    }
    // 40 x 30 SVG with an opaque red left half, a half-transparent blue top-right quarter and an
    // empty bottom-right quarter, which svgDrawsAtNaturalSize samples.
    WriteBytes(path("square.svg"),
               "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" "
               "height=\"30\"><rect x=\"0\" y=\"0\" width=\"20\" height=\"30\" "
               "fill=\"#FF0000\"/><rect x=\"20\" y=\"0\" width=\"20\" height=\"15\" "
               "fill=\"#0000FF\" fill-opacity=\"0.5\"/></svg>\n");
    // A PNG's 8-byte signature and 25-byte IHDR chunk end at byte 33, so a 60-byte cut ends inside
    // the next chunk; the other cuts likewise keep the opening of each format and lose the rest.
    WriteBytes(path("broken.png"), ReadBytes(path("rgb8.png")).left(60));
    WriteBytes(path("broken.gif"), ReadBytes(path("anim.gif")).left(30));
    WriteBytes(path("broken.webp"), ReadBytes(path("lossy.webp")).left(40));
    WriteBytes(path("broken.tif"), ReadBytes(path("pages.tif")).left(12));
    QByteArray claims = ReadBytes(path("rgb8.png"));
    // A text chunk before the end that claims 2 GB the file does not hold.
    claims.insert(claims.size() - 12, QByteArray("\x7F\xFF\xFF\xFFtEXtdate", 12));
    WriteBytes(path("claims.png"), claims);
    // The start tag is never closed.
    WriteBytes(path("broken.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\"");
    // The content matches no reader; the expected message is the numbered JPEG form rather than
    // one naming the file.
    WriteBytes(path("text.jpg"), "nothing any reader knows");
    // 100000 x 100000 is ten billion pixels; the loader must refuse it with the out-of-memory
    // message rather than try to render it.
    WriteBytes(path("huge.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" "
                                 "height=\"100000\"><rect width=\"10\" height=\"10\"/></svg>");
    QByteArray gif = ReadBytes(path("anim.gif"));
    // Bytes 6 to 9 of a GIF are the logical screen width and height, each 16-bit little-endian;
    // 65535 squared is about 4.3 billion pixels.
    gif.replace(6, 4, QByteArray("\xFF\xFF\xFF\xFF", 4)); // logical screen 65535 x 65535
    WriteBytes(path("huge.gif"), gif);
    // Identical bytes under a .png and a .jpg name, so only the name differs.
    WriteBytes(path("photo.png"), ReadBytes(path("rgb8.png")));
    WriteBytes(path("photo-png.jpg"), ReadBytes(path("rgb8.png")));
    // The "BMP3:" and "JPEG:" prefixes make convert write that format whatever the file name says.
    QVERIFY(run("convert", {gradient, "BMP3:" + path("bitmap.jpg")}));
    QVERIFY(run("convert", {gradient, "-quality", "90", "JPEG:" + path("jpeg.png")}));
}

void TestPictureFormats::matchesReference_data()
{
    QTest::addColumn<QString>("file");
    // Largest difference allowed in any channel of any pixel; only the alpha and WebP rows allow
    // one level.
    QTest::addColumn<int>("tolerance");

    QTest::newRow("PNG 8-bit RGB") << "rgb8.png" << 0;
    QTest::newRow("PNG palette") << "palette.png" << 0;
    QTest::newRow("PNG 8-bit grey") << "grey8.png" << 0;
    // Sixteen bits round to eight; a truncating decoder is off by one on half the values.
    QTest::newRow("PNG 16-bit grey") << "grey16.png" << 0;
    QTest::newRow("PNG 16-bit RGB") << "rgb16.png" << 0;
    QTest::newRow("PNG 16-bit with alpha over white") << "alpha16.png" << 1;
    QTest::newRow("GIF with transparency") << "gifalpha.gif" << 0;
    QTest::newRow("GIF first frame of two") << "anim.gif" << 0;
    QTest::newRow("WebP lossy") << "lossy.webp" << 1;
    QTest::newRow("WebP lossless with alpha") << "alpha.webp" << 1;
    QTest::newRow("TIFF first page of two") << "pages.tif" << 0;
    QTest::newRow("TIFF 16-bit") << "rgb16.tif" << 0;
    QTest::newRow("TIFF with alpha") << "alpha.tif" << 1;
}

void TestPictureFormats::matchesReference()
{
    QFETCH(QString, file);
    QFETCH(int, tolerance);
    // The reference is built at whatever size the loader produced; its size check catches a wrong
    // size.
    const QImage image = LoadOrNull(path(file));
    const QImage expected = reference(file, image.size());
    QVERIFY(!expected.isNull());
    // Every format must come out as opaque RGB32.
    QCOMPARE(image.format(), QImage::Format_RGB32);
    const int difference = LargestDifference(image, expected);
    // A negative result fails too; the difference is printed when the row fails.
    QVERIFY2(difference >= 0 && difference <= tolerance, qPrintable(QString::number(difference)));
}

void TestPictureFormats::svgDrawsAtNaturalSize()
{
    const QImage image = LoadOrNull(path("square.svg"));
    // The size comes from the SVG's width and height attributes, with no scaling.
    QCOMPARE(image.size(), QSize(40, 30));
    QCOMPARE(image.pixel(5, 5), qRgb(255, 0, 0));
    // Half-transparent blue over white, and the empty corner is white.
    const QRgb blended = image.pixel(30, 5);
    // Half opacity over white gives 127.5 in red and green, so either rounding passes; blue stays
    // 255.
    QVERIFY(qRed(blended) >= 127 && qRed(blended) <= 128 && qBlue(blended) == 255);
    QCOMPARE(image.pixel(30, 25), qRgb(255, 255, 255));
}

void TestPictureFormats::unreadableFilesNameTheFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // %1 is the format name, %2 the full path of the file.
    const QString cannotRead = QStringLiteral("Die %1-Grafik %2 kann nicht gelesen werden");
    QTest::newRow("PNG") << "broken.png" << cannotRead.arg("PNG", path("broken.png"));
    QTest::newRow("PNG chunk longer than the file")
        << "claims.png" << cannotRead.arg("PNG", path("claims.png"));
    QTest::newRow("GIF") << "broken.gif" << cannotRead.arg("GIF", path("broken.gif"));
    QTest::newRow("WebP") << "broken.webp" << cannotRead.arg("WebP", path("broken.webp"));
    QTest::newRow("TIFF") << "broken.tif" << cannotRead.arg("TIFF", path("broken.tif"));
    QTest::newRow("SVG") << "broken.svg" << cannotRead.arg("SVG", path("broken.svg"));
    QTest::newRow("nothing recognises it") << "text.jpg" << QStringLiteral("JPEG-Fehler #53");
}

void TestPictureFormats::unreadableFilesNameTheFile()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QCOMPARE(LoadMessage(path(file)), message);
}

void TestPictureFormats::hugeClaimsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("SVG of 100000 x 100000") << "huge.svg";
    QTest::newRow("GIF screen of 65535 x 65535") << "huge.gif";
}

void TestPictureFormats::hugeClaimsRefused()
{
    QFETCH(QString, file);
    // Both formats report the same message.
    QCOMPARE(LoadMessage(path(file)), QStringLiteral("Zu wenig Arbeitsspeicher"));
}

void TestPictureFormats::routeFollowsContent_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sameAs");
    QTest::newRow("PNG named .jpg") << "photo-png.jpg"
                                    << "photo.png";
    QTest::newRow("bitmap named .jpg") << "bitmap.jpg"
                                       << "gradient.ppm";
}

void TestPictureFormats::routeFollowsContent()
{
    QFETCH(QString, file);
    QFETCH(QString, sameAs);
    // Qt's own reader decodes sameAs as the reference; the pictures must be identical whatever the
    // file name suggests.
    QCOMPARE(LargestDifference(LoadOrNull(path(file)), QImage(path(sameAs))), 0);
    // JPEG data named .png still goes to libjpeg, and comes out as libjpeg's RGB.
    QCOMPARE(LoadOrNull(path("jpeg.png")).format(), QImage::Format_RGB888);
}

// A QCoreApplication is enough; nothing here shows a widget.
QTEST_GUILESS_MAIN(TestPictureFormats)
#include "tst_pictureformats.moc"
