/*
 * Checks that pictures loaded by LoadOrNull come out as sRGB pixels in the upright orientation,
 * compared with references made by outside tools: ImageMagick convert, libjpeg's cjpeg and djpeg,
 * exiftool, and lcms2's tificc and transicc. initTestCase skips the whole suite when a tool or
 * profile is absent. It then builds shared files in the temporary directory (source.ppm, base.jpg,
 * base.ppm, print.jpg, print-profile.jpg) that later slots read, so it must run first. Helpers
 * write four-channel JPEGs through libjpeg, a Windows metafile by hand, and convert pixels through
 * lcms2 by running its tools.
 */
#include "picture/load/pictureloader.h"
#include "platform/error.h"
#include "support/files.h"
#include "support/picturecompare.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <array>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// Folders of ICC profiles installed by system packages; initTestCase checks for one file in each.
const QString kColord = QStringLiteral("/usr/share/color/icc/colord/");
const QString kGhostscript = QStringLiteral("/usr/share/color/icc/ghostscript/");

using Ink = std::array<uchar, 4>; // C, M, Y, K, 255 meaning full ink
// Each ink block is kBlock pixels square, and the whole JPEG is one block tall.
constexpr int kBlock = 16;

// A four-channel JPEG of flat blocks side by side, written the way print programs do:
// stored as CMYK or YCCK, the inks inverted behind an Adobe marker or plain without one.
QByteArray InkJpeg(const QList<Ink> &blocks, J_COLOR_SPACE stored, bool adobe)
{
    // jpeg_mem_dest allocates the output buffer into out, and size receives its length once
    // compression finishes.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(blocks.size() * kBlock);
    cinfo.image_height = kBlock;
    cinfo.input_components = 4;
    // The input colour space is set before jpeg_set_defaults, which reads it; jpeg_set_colorspace
    // then picks CMYK or YCCK for storage.
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, stored);
    // Quality 100 keeps the flat blocks close to their inks, so the decoded colours can meet the
    // ±2 check in inksBecomeRgb.
    jpeg_set_quality(&cinfo, 100, TRUE);
    cinfo.write_Adobe_marker = adobe;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uchar> row(cinfo.image_width * 4);
    for (int x = 0; x < int(cinfo.image_width); ++x) {
        for (int c = 0; c < 4; ++c) {
            const uchar ink = blocks[x / kBlock][c];
            // Behind an Adobe marker the inks are stored inverted, so full ink 255 is written as
            // 0.
            row[4 * x + c] = adobe ? uchar(255 - ink) : ink;
        }
    }
    JSAMPROW line = row.data();
    // The same row is written kBlock times, giving square flat blocks.
    for (int y = 0; y < kBlock; ++y)
        jpeg_write_scanlines(&cinfo, &line, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied before out is freed, since the buffer was allocated by libjpeg's memory
    // destination.
    const QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// A placeable metafile, 1 x 0.5 inch: its left half red, its top right quarter blue, no
// outlines, and the bottom right quarter left empty.
QByteArray PaintedMetafile()
{
    // Each record is a 32-bit size in 16-bit words, written low half then high, followed by the
    // function number and its parameters.
    QByteArray records;
    auto word = [&records](int value) {
        char b[2];
        qToLittleEndian<quint16>(quint16(value), b);
        records.append(b, 2);
    };
    auto record = [&](int function, const QList<int> &params) {
        // Size counts the two size words and the function word: a rectangle with 4 parameters is 7
        // words.
        const int words = 3 + int(params.size());
        word(words & 0xFFFF);
        word(words >> 16);
        word(function);
        for (int p : params)
            word(p);
    };
    record(0x020B, {0, 0});                 // window origin (y, x)
    // A 1440 by 720 window matches the placeable header's 1440 units per inch, giving 1 by 0.5
    // inch.
    record(0x020C, {720, 1440});            // window extent (height, width)
    record(0x02FA, {5, 0, 0, 0, 0});        // null pen
    record(0x012D, {0});                    // select it
    // Colours are little-endian words of 0x00BBGGRR, so a low word of 0x00FF is pure red and a
    // high word of 0x00FF pure blue.
    record(0x02FC, {0, 0x00FF, 0x0000, 0}); // solid brush, red (0x000000FF)
    record(0x012D, {1});                    // select it
    // Covers x 0..720 and y 0..720, the left half.
    record(0x041B, {720, 720, 0, 0});       // rectangle (bottom, right, top, left)
    record(0x02FC, {0, 0x0000, 0x00FF, 0}); // solid brush, blue
    record(0x012D, {2});                    // select it
    record(0x041B, {360, 1440, 0, 720});    // top right quarter
    record(0x0000, {});                     // end

    QByteArray header;
    auto headerWord = [&header](int value) {
        char b[2];
        qToLittleEndian<quint16>(quint16(value), b);
        header.append(b, 2);
    };
    // The header is 9 words, so the file size in words is 9 plus the record bytes divided by two.
    const int totalWords = 9 + int(records.size() / 2);
    // Type, header size, version, the size split low and high, three objects, a largest record of
    // 8 words (the pen record, 3 plus 5 parameters), and no parameters.
    for (int v : {1, 9, 0x0300, totalWords & 0xFFFF, totalWords >> 16, 3, 8, 0, 0})
        headerWord(v);

    QByteArray placeable;
    // Key words, handle, bounding box left, top, right 1440, bottom 720, 1440 units per inch, then
    // two reserved words.
    const QList<int> words{0xCDD7, 0x9AC6, 0, 0, 0, 1440, 720, 1440, 0, 0};
    int checksum = 0;
    // The checksum is the XOR of the ten words before it, appended as an eleventh word.
    for (int w : words) {
        checksum ^= w;
        char b[2];
        qToLittleEndian<quint16>(quint16(w), b);
        placeable.append(b, 2);
    }
    char b[2];
    qToLittleEndian<quint16>(quint16(checksum), b);
    placeable.append(b, 2);
    return placeable + header + records;
}

// The picture turned the way an EXIF orientation asks, by Qt's own transforms.
QImage TurnedByQt(const QImage &image, int orientation)
{
    // Orientation 1 and any value outside 2..8 leave the picture as it is.
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        // Orientations 5 and 7 combine a quarter turn with a horizontal mirror.
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

} // namespace

class TestPictureColour : public QObject {
    Q_OBJECT

private:
    QString path(const QString &name) const { return dir_.filePath(name); }
    bool run(const QString &tool, const QStringList &args);
    // Pixels of `ppm` taken from `profile` to sRGB by lcms2's own TIFF tool.
    QImage ViaTificc(const QString &ppm, const QString &profile, const QString &inputFormat);
    // Every pixel taken from `profile` to lcms2's built-in sRGB by its calculator.
    QImage ViaTransicc(const QImage &stored, const QString &profile);

    QTemporaryDir dir_;

private slots:
    void initTestCase();
    void inksBecomeRgb_data();
    void inksBecomeRgb();
    void cmykMatchesReference();
    void orientation_data();
    void orientation();
    void tallPicturesTurnBandByBand_data();
    void tallPicturesTurnBandByBand();
    void profilesConvertToSrgb_data();
    void profilesConvertToSrgb();
    void metafileDrawnAtNaturalSize();
};

// Returns false, logging the tool's error output, on a timeout after 60 seconds, a crash or a
// non-zero exit code.
bool TestPictureColour::run(const QString &tool, const QStringList &args)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning() << tool << args << process.readAllStandardError();
        return false;
    }
    return true;
}

QImage TestPictureColour::ViaTificc(const QString &input, const QString &profile,
                                    const QString &inputFormat)
{
    // Both files are removed first, so a failed run cannot leave an earlier output to be read.
    const QString in = path("tificc-in.tif"), out = path("tificc-out.tif");
    QFile::remove(in);
    QFile::remove(out);
    // inputFormat is prefixed to the input path for convert; tificc converts to its built-in sRGB
    // with intent 0. Either step failing gives a null image.
    if (!run("convert", {inputFormat + input, "-compress", "none", in}) ||
        !run("tificc", {"-i" + profile, "-o*sRGB", "-t0", in, out}))
        return {};
    return QImage(out, "TIFF");
}

QImage TestPictureColour::ViaTransicc(const QImage &stored, const QString &profile)
{
    // One line "r g b" per pixel in row-major order, the form transicc reads from standard input.
    QByteArray input;
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = 0; x < stored.width(); ++x) {
            const QRgb p = stored.pixel(x, y);
            input += QByteArray::number(qRed(p)) + ' ' + QByteArray::number(qGreen(p)) + ' ' +
                     QByteArray::number(qBlue(p)) + '\n';
        }
    }
    QProcess process;
    process.start("transicc", {"-i" + profile, "-o*sRGB", "-t0"});
    process.write(input);
    // Closing the write side tells transicc the input has ended, so it can finish and exit.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    static const QRegularExpression value(
        QStringLiteral("R=(-?[0-9.]+) G=(-?[0-9.]+) B=(-?[0-9.]+)"));
    QImage result(stored.size(), QImage::Format_RGB32);
    auto matches = value.globalMatch(QString::fromLatin1(process.readAllStandardOutput()));
    // The i-th match fills pixel i in row-major order; fewer matches than pixels gives a null
    // image.
    for (int i = 0; i < stored.width() * stored.height(); ++i) {
        if (!matches.hasNext())
            return {};
        const auto m = matches.next();
        // The calculator does not clip colours outside sRGB; 8-bit pixels must.
        auto channel = [&m](int i) { return qBound(0, qRound(m.captured(i).toDouble()), 255); };
        result.setPixel(i % stored.width(), i / stored.width(),
                        qRgb(channel(1), channel(2), channel(3)));
    }
    return result;
}

void TestPictureColour::initTestCase()
{
    QVERIFY(dir_.isValid());
    // transicc is not among the tools checked here.
    for (const char *tool : {"convert", "cjpeg", "djpeg", "exiftool", "tificc"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 not installed").arg(tool)));
    }
    if (!QFile::exists(kColord + "AdobeRGB1998.icc") ||
        !QFile::exists(kGhostscript + "default_cmyk.icc"))
        QSKIP("icc-profiles-free and colord-data not installed");

    // A fixed seed makes the plasma source the same on every run.
    QVERIFY(run("convert", {"-size", "41x27", "-seed", "5", "plasma:orange-teal", "-depth", "8",
                            path("source.ppm")}));
    QVERIFY(run("cjpeg", {"-quality", "90", "-outfile", path("base.jpg"), path("source.ppm")}));
    // base.ppm holds the pixels base.jpg decodes to with libjpeg's integer transform, the
    // reference for JPEG tests.
    QVERIFY(run("djpeg", {"-dct", "int", "-ppm", "-outfile", path("base.ppm"), path("base.jpg")}));
    // print.jpg is a CMYK JPEG without a profile, and print-profile.jpg the same with a CMYK
    // profile attached.
    QVERIFY(run("convert",
                {path("source.ppm"), "-colorspace", "CMYK", "-quality", "95", path("print.jpg")}));
    QVERIFY(run("convert", {path("print.jpg"), "-profile", kGhostscript + "default_cmyk.icc",
                            path("print-profile.jpg")}));
}

void TestPictureColour::inksBecomeRgb_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("adobe");
    QTest::newRow("CMYK, inverted behind an Adobe marker") << int(JCS_CMYK) << true;
    QTest::newRow("CMYK, plain") << int(JCS_CMYK) << false;
    QTest::newRow("YCCK") << int(JCS_YCCK) << true;
}

void TestPictureColour::inksBecomeRgb()
{
    QFETCH(int, stored);
    QFETCH(bool, adobe);
    // Expected colours follow from multiplying inks out: full cyan leaves (0, 255, 255), magenta
    // and yellow leave red, and half black 128 leaves grey 127.
    const QList<Ink> inks{
        {0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 255, 0}, {0, 0, 0, 255}, {0, 0, 0, 128}};
    const QList<QRgb> seen{qRgb(255, 255, 255), qRgb(0, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 0),
                           qRgb(127, 127, 127)};
    WriteBytes(path("inks.jpg"), InkJpeg(inks, J_COLOR_SPACE(stored), adobe));
    const QImage image = LoadOrNull(path("inks.jpg"));
    QCOMPARE(image.size(), QSize(int(inks.size()) * kBlock, kBlock));
    for (int i = 0; i < inks.size(); ++i) {
        // Each block is sampled at its centre, away from edges where compression blends
        // neighbouring blocks.
        const QRgb p = image.pixel(i * kBlock + kBlock / 2, kBlock / 2);
        const int off =
            std::max({std::abs(qRed(p) - qRed(seen[i])), std::abs(qGreen(p) - qGreen(seen[i])),
                      std::abs(qBlue(p) - qBlue(seen[i]))});
        // A channel may be off by at most 2 levels.
        QVERIFY2(off <= 2, qPrintable(QStringLiteral("block %1: %2").arg(i).arg(p, 8, 16)));
    }
}

void TestPictureColour::cmykMatchesReference()
{
    // Without a profile the inks are multiplied out, as ImageMagick does it.
    QVERIFY(run("convert",
                {path("print.jpg"), "-colorspace", "sRGB", "-depth", "8", path("print.ppm")}));
    int difference = LargestDifference(LoadOrNull(path("print.jpg")), QImage(path("print.ppm")));
    // The loader must agree with ImageMagick within one level on every channel.
    QVERIFY2(difference >= 0 && difference <= 1, qPrintable(QString::number(difference)));

    // With one, the profile decides.
    const QImage expected =
        ViaTificc(path("print-profile.jpg"), kGhostscript + "default_cmyk.icc", "");
    QVERIFY(!expected.isNull());
    difference = LargestDifference(LoadOrNull(path("print-profile.jpg")), expected);
    QVERIFY2(difference >= 0 && difference <= 1, qPrintable(QString::number(difference)));
}

void TestPictureColour::orientation_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("name");
    const QStringList names{"TopLeft", "TopRight", "BottomRight", "BottomLeft",
                            "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    // Names follow EXIF order, so names[o - 1] is ImageMagick's name for orientation o.
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("JPEG %d", o) << "jpg" << o << names[o - 1];
    QTest::newRow("TIFF 6") << "tif" << 6 << names[5];
    QTest::newRow("TIFF 5") << "tif" << 5 << names[4];
}

void TestPictureColour::orientation()
{
    QFETCH(QString, format);
    QFETCH(int, orientation);
    QFETCH(QString, name);
    const QString file = path(QStringLiteral("turned-%1.%2").arg(orientation).arg(format));
    // JPEG rows reuse base.jpg; TIFF rows first write plain.tif from source.ppm.
    const QString plain = format == QLatin1String("jpg") ? path("base.jpg") : path("plain.tif");
    if (format == QLatin1String("tif"))
        QVERIFY(run("convert", {path("source.ppm"), plain}));
    QFile::remove(file);
    // exiftool writes only the numeric tag into a new file, leaving the stored pixels unchanged.
    QVERIFY(run("exiftool", {"-q", "-n", QStringLiteral("-Orientation=%1").arg(orientation), "-o",
                             file, plain}));
    // The stored pixels as the reference decoder sees them, turned by ImageMagick.
    const QString stored = format == QLatin1String("jpg") ? path("base.ppm") : path("source.ppm");
    const QString expected = path("turned.ppm");
    // -orient sets the tag on the stored pixels and -auto-orient then applies it, giving the
    // upright reference.
    QVERIFY(run("convert", {stored, "-orient", name, "-auto-orient", expected}));
    // An exact match is required.
    QCOMPARE(LargestDifference(LoadOrNull(file), QImage(expected)), 0);
}

void TestPictureColour::tallPicturesTurnBandByBand_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("orientation");
    // Three kinds times orientations 2 to 8 give 21 rows; orientation 1 needs no turn.
    for (const char *kind : {"colour", "grey", "cmyk"}) {
        for (int o = 2; o <= 8; ++o)
            QTest::addRow("%s %d", kind, o) << QString::fromLatin1(kind) << o;
    }
}

void TestPictureColour::tallPicturesTurnBandByBand()
{
    // Tall enough that a picture stood on its side is laid in over several bands of rows,
    // the last one short; grey pictures are dithered and print ones converted, so each is
    // checked against its own untouched file turned afterwards.
    QFETCH(QString, kind);
    QFETCH(int, orientation);
    const QString plain = path("tall-" + kind + ".jpg");
    // The source and each plain file are made once and reused by later rows.
    if (!QFile::exists(plain)) {
        const QString source = path("tall.ppm");
        if (!QFile::exists(source))
            QVERIFY(run("convert", {"-size", "37x600", "-seed", "9", "plasma:purple-yellow",
                                    "-depth", "8", source}));
        if (kind == QLatin1String("cmyk"))
            QVERIFY(run("convert", {source, "-colorspace", "CMYK", "-quality", "95", plain}));
        else if (kind == QLatin1String("grey"))
            QVERIFY(run("cjpeg", {"-grayscale", "-quality", "90", "-outfile", plain, source}));
        else
            QVERIFY(run("cjpeg", {"-quality", "90", "-outfile", plain, source}));
    }
    const QString turned = path(QStringLiteral("tall-%1-%2.jpg").arg(kind).arg(orientation));
    QFile::remove(turned);
    QVERIFY(run("exiftool", {"-q", "-n", QStringLiteral("-Orientation=%1").arg(orientation), "-o",
                             turned, plain}));
    // The untouched file is loaded by the same loader and turned by Qt afterwards, so dithering or
    // ink conversion affects both sides equally.
    const QImage expected = TurnedByQt(LoadOrNull(plain), orientation);
    QCOMPARE(LargestDifference(LoadOrNull(turned), expected), 0);
}

void TestPictureColour::profilesConvertToSrgb_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("profile");
    QTest::newRow("JPEG, Adobe RGB") << "jpg" << kColord + "AdobeRGB1998.icc";
    QTest::newRow("JPEG, ProPhoto") << "jpg" << kColord + "ProPhotoRGB.icc";
    QTest::newRow("JPEG, wide gamut") << "jpg" << kColord + "WideGamutRGB.icc";
    QTest::newRow("JPEG, sRGB keeps its values") << "jpg" << kColord + "sRGB.icc";
    QTest::newRow("PNG, Adobe RGB") << "png" << kColord + "AdobeRGB1998.icc";
    QTest::newRow("PNG, ProPhoto") << "png" << kColord + "ProPhotoRGB.icc";
    QTest::newRow("TIFF, wide gamut") << "tif" << kColord + "WideGamutRGB.icc";
    QTest::newRow("WebP, Adobe RGB") << "webp" << kColord + "AdobeRGB1998.icc";
}

void TestPictureColour::profilesConvertToSrgb()
{
    QFETCH(QString, format);
    QFETCH(QString, profile);
    const QString file = path("profiled." + format);
    QFile::remove(file);
    QString stored;
    if (format == QLatin1String("jpg")) {
        // exiftool embeds the profile without touching the compressed pixels.
        QVERIFY(run("exiftool", {"-q", "-ICC_Profile<=" + profile, "-o", file, path("base.jpg")}));
        stored = path("base.ppm");
    } else {
        // The lossless define only affects WebP output.
        QVERIFY(run("convert", {path("source.ppm"), "-profile", profile, "-define",
                                "webp:lossless=true", file}));
        stored = path("source.ppm");
    }
    const QImage image = LoadOrNull(file);
    // An sRGB profile must leave the stored values exactly as they are.
    if (profile.endsWith(QLatin1String("/sRGB.icc"))) {
        QCOMPARE(LargestDifference(image, QImage(stored)), 0);
        return;
    }
    const QImage expected = ViaTransicc(QImage(stored), profile);
    const int difference = LargestDifference(image, expected);
    // A channel may differ from lcms2's own result by at most one level.
    QVERIFY2(difference >= 0 && difference <= 1, qPrintable(QString::number(difference)));
    // And the profile really moved the colours, or the check above proves nothing.
    QVERIFY(LargestDifference(image, QImage(stored)) > 3);
}

void TestPictureColour::metafileDrawnAtNaturalSize()
{
    WriteBytes(path("half.wmf"), PaintedMetafile());
    const QImage image = LoadOrNull(path("half.wmf"));
    // One by half an inch is expected to render at 96 by 48 pixels.
    QCOMPARE(image.size(), QSize(96, 48));
    QCOMPARE(image.pixel(10, 24), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(80, 10), qRgb(0, 0, 255));
    // The quarter left empty must come out white.
    QCOMPARE(image.pixel(80, 40), qRgb(255, 255, 255));
}

QTEST_GUILESS_MAIN(TestPictureColour)
#include "tst_picturecolour.moc"
