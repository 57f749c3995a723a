// Hand-made bitmaps for what the public test suite does not cover: channel scaling,
// run-length data that skips or stops, cut-off files, sizes and limits, alpha, and files
// read from devices that cannot seek.
#include "picture/decode/bmp/bmpdecoder.h"
#include "picture/load/pictureloader.h"
#include "picture/view/timage.h"
#include "platform/error.h"
#include "support/files.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>
#include <limits>

namespace {

// Values written into the header's compression field; the embedded-PNG row writes 5 directly.
enum Compression : quint32 { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4 };

// Describes one hand-made bitmap; the defaults make a 1 × 1, 8-bit, uncompressed picture with a
// 40-byte info header. A negative height is written as is, which makes the rows run top-down.
struct Layout {
    int width = 1;
    int height = 1;
    int bitCount = 8;
    quint32 compression = kRgb;
    int headerSize = 40;
    QList<quint32> masks; // written after a 40-byte header, inside a longer one
    QList<QRgb> palette;
    QByteArray pixels;
    // Filler bytes (0x77) between the palette and the pixels; the pixel offset in the file header
    // counts them.
    qint64 gapBeforePixels = 0;
};

// Little-endian writes into bytes the caller has already sized.
void Put16(QByteArray &bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void Put32(QByteArray &bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Lays out the 14-byte file header, the info header, the masks, palette, gap and pixels. Only
// size, width, height, planes, bit count, compression and colours-used are set; the other header
// fields stay zero. With the default layout the pixels start at 14 + 40 = 54.
QByteArray MakeBitmap(const Layout &layout)
{
    QByteArray info(layout.headerSize, '\0');
    Put32(info, 0, quint32(layout.headerSize));
    Put32(info, 4, quint32(layout.width));
    Put32(info, 8, quint32(layout.height));
    Put16(info, 12, 1);
    Put16(info, 14, quint16(layout.bitCount));
    Put32(info, 16, layout.compression);
    Put32(info, 32, quint32(layout.palette.size()));
    QByteArray masks;
    for (int i = 0; i < layout.masks.size(); ++i) {
        // From 52 bytes on, the header has room for the masks right after its first 40 bytes (40 +
        // 3 × 4 = 52); shorter headers get them appended after the header instead.
        if (layout.headerSize >= 52) {
            Put32(info, 40 + 4 * i, layout.masks[i]);
        } else {
            masks.append(4, '\0');
            Put32(masks, masks.size() - 4, layout.masks[i]);
        }
    }
    QByteArray palette;
    for (QRgb colour : layout.palette) {
        // Palette entries are blue, green, red and a zero byte.
        const char entry[4] = {char(qBlue(colour)), char(qGreen(colour)), char(qRed(colour)), 0};
        palette.append(entry, 4);
    }
    const qint64 offset = 14 + info.size() + masks.size() + palette.size() + layout.gapBeforePixels;
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, quint32(offset + layout.pixels.size()));
    // Bytes 2 and 10 hold the file size and the pixel offset; the reserved bytes between them stay
    // zero.
    Put32(file, 10, quint32(offset));
    return file + info + masks + palette + QByteArray(layout.gapBeforePixels, '\x77') +
           layout.pixels;
}

// Decodes from an in-memory buffer, which can seek, under the given memory limit.
QImage Decode(const QByteArray &bytes, qint64 limit = kPictureMemoryLimit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return DecodeBitmap(&buffer, limit);
}

// Returns the decoder's error message, or "(decoded)" when decoding succeeds, so a row that
// expects a refusal fails with a readable mismatch; exceptions of other types are not caught here.
QString Failure(const QByteArray &bytes, qint64 limit = kPictureMemoryLimit)
{
    try {
        Decode(bytes, limit);
    } catch (const EImgError &error) {
        return error.message();
    }
    return QStringLiteral("(decoded)");
}

// Palette entry i is (10 + i, 100 + i, 200 - i), so each index of a small palette has a colour of
// its own.
QList<QRgb> Colours(int count)
{
    QList<QRgb> colours;
    for (int i = 0; i < count; ++i)
        colours << qRgb(10 + i, 100 + i, 200 - i);
    return colours;
}

// The palette index of every pixel, one text row per picture row, top first.
QStringList Indices(const QImage &image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        // One hex digit per pixel, enough for indices up to 15, as in the 16-entry run-length
        // palettes.
        for (int x = 0; x < image.width(); ++x)
            row += QString::number(image.pixelIndex(x, y), 16);
        rows << row;
    }
    return rows;
}

// A device that can only be read forward, like a pipe.
class PipeDevice : public QIODevice {
public:
    explicit PipeDevice(const QByteArray &data) : data_(data) { open(QIODevice::ReadOnly); }
    // Reporting itself as sequential tells QIODevice that it cannot seek, so the decoder has to
    // read forward.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *out, qint64 count) override
    {
        // Hands out whatever remains; once everything is read it returns 0.
        count = qMin(count, data_.size() - next_);
        std::memcpy(out, data_.constData() + next_, size_t(count));
        next_ += count;
        return count;
    }
    // Writing is refused; the device is opened read-only.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 next_ = 0;
};

} // namespace

class TestBmpDecoder : public QObject {
    Q_OBJECT

private slots:
    void channelsScaleToFullRange_data();
    void channelsScaleToFullRange();
    void runLengthGapsArePaletteEntryZero_data();
    void runLengthGapsArePaletteEntryZero();
    void cutOffRowsAreFilled_data();
    void cutOffRowsAreFilled();
    void refusedFiles_data();
    void refusedFiles();
    void memoryLimitIsTheOnlySizeLimit_data();
    void memoryLimitIsTheOnlySizeLimit();
    void uncompressedClaimNeedsItsRows_data();
    void uncompressedClaimNeedsItsRows();
    void alphaIsLeftOutOfShownAndPicked();
    void forwardOnlyDeviceReadsTheSame();
};

void TestBmpDecoder::channelsScaleToFullRange_data()
{
    QTest::addColumn<int>("bitCount");
    QTest::addColumn<QList<quint32>>("masks"); // empty: the default layout
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<QRgb>("colour");

    const QList<quint32> none;
    // Without masks, 16 bits hold five bits each of red, green and blue, and 31 scales to 255.
    QTest::newRow("5-5-5 white is 255") << 16 << none << 0x7FFFu << qRgb(255, 255, 255);
    QTest::newRow("5-5-5 top bit unused") << 16 << none << 0x8000u << qRgb(0, 0, 0);
    // 16/31 × 255 = 131.6, rounded to 132.
    QTest::newRow("5-5-5 rounds 16/31 up") << 16 << none << (16u << 10) << qRgb(132, 0, 0);
    QTest::newRow("5-6-5 green") << 16 << QList<quint32>{0xF800, 0x07E0, 0x001F} << 0x07E0u
                                 << qRgb(0, 255, 0);
    // A one-bit channel that is set becomes 255; 512 of 1023 gives 127.6, rounded to 128.
    QTest::newRow("1-bit red, 10-bit green") << 16 << QList<quint32>{0x8000, 0x7FE0, 0x001F}
                                             << (0x8000u | (512u << 5)) << qRgb(255, 128, 0);
    // A zero mask yields 0 for its channel, while the 8-bit masks read 0xFF as 255.
    QTest::newRow("channel without mask is 0")
        << 16 << QList<quint32>{0xFF00, 0x00FF, 0} << 0xFFFFu << qRgb(255, 255, 0);
    // Without masks, 32 bits hold blue, green and red in the low three bytes, and the top byte is
    // ignored.
    QTest::newRow("8-8-8 ignores the top byte") << 32 << none << 0xAB102030u << qRgb(16, 32, 48);
    // 1690/2047 × 255 ≈ 210.5 gives 211, 1023/2047 × 255 ≈ 127.4 gives 127, and 512/1023 × 255 ≈
    // 127.6 gives 128.
    QTest::newRow("11-11-10 rounds")
        << 32 << QList<quint32>{0xFFE00000, 0x001FFC00, 0x000003FF}
        << ((1690u << 21) | (1023u << 10) | 512u) << qRgb(211, 127, 128);
    // Green spans 18 bits, all set, and comes out as 255; red and blue have none of their mask
    // bits set.
    QTest::newRow("18-bit green") << 32 << QList<quint32>{0x000000FE, 0x03FFFF00, 0xFC000000}
                                  << (0x3FFFFu << 8) << qRgb(0, 255, 0);
    // The negative bit count asks for a 56-byte header, which holds the masks itself. Red sits in
    // the low byte here, so 0x00112233 reads as red 0x33, green 0x22 and blue 0x11.
    QTest::newRow("masks in a 56-byte header order the channels")
        << -32 << QList<quint32>{0x000000FF, 0x0000FF00, 0x00FF0000} << 0x00112233u
        << qRgb(0x33, 0x22, 0x11);
}

void TestBmpDecoder::channelsScaleToFullRange()
{
    QFETCH(int, bitCount);
    QFETCH(QList<quint32>, masks);
    QFETCH(quint32, pixel);
    QFETCH(QRgb, colour);

    Layout layout;
    // A negative bit count in the data selects a 56-byte header.
    layout.bitCount = qAbs(bitCount);
    layout.headerSize = bitCount < 0 ? 56 : 40;
    layout.compression = masks.isEmpty() ? kRgb : kBitFields;
    layout.masks = masks;
    // One pixel, padded to the four bytes of a row.
    layout.pixels = QByteArray(4, '\0');
    if (layout.bitCount == 16)
        Put16(layout.pixels, 0, quint16(pixel));
    else
        Put32(layout.pixels, 0, pixel);
    QCOMPARE(Decode(MakeBitmap(layout)).pixel(0, 0), colour);
}

void TestBmpDecoder::runLengthGapsArePaletteEntryZero_data()
{
    QTest::addColumn<int>("bitCount");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("indices");

    // Builds the raw data. In the first row, 2,5 draws two pixels of index 5 at the bottom;
    // 0,2,1,1 moves right 1 and up 1, to x 3 of the middle row; 2,6 fills x 3 and 4; 0,1 ends the
    // bitmap, leaving the top row at 0.
    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray out;
        for (int v : values)
            out.append(char(v));
        return out;
    };
    // Pictures are 5x3; data starts with the bottom row.
    QTest::newRow("delta skips pixels and rows")
        << 8 << bytes({2, 5, 0, 2, 1, 1, 2, 6, 0, 1}) << QStringList{"00000", "00066", "55000"};
    // 0,0 ends a line early, so each following run starts at the left of the next row up.
    QTest::newRow("early end of line") << 8 << bytes({1, 7, 0, 0, 3, 8, 0, 0, 5, 9, 0, 1})
                                       << QStringList{"99999", "88800", "70000"};
    // The trailing 2 has no partner byte; every pixel not drawn stays 0.
    QTest::newRow("data stops without an end mark")
        << 8 << bytes({5, 3, 0, 0, 2}) << QStringList{"00000", "00000", "33333"};
    // A run of 9 in a 5-wide row draws five pixels; the rest of the run does not spill into the
    // next row.
    QTest::newRow("run past the right edge is cut, not wrapped")
        << 8 << bytes({9, 4, 0, 0, 1, 2, 0, 1}) << QStringList{"00000", "20000", "44444"};
    // 0,7 starts a literal of seven indices, followed by one padding byte to reach an even count;
    // only the first five indices fit the row.
    QTest::newRow("literal past the right edge is cut")
        << 8 << bytes({0, 7, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 1, 1, 0, 1})
        << QStringList{"00000", "10000", "12345"};
    QTest::newRow("literal cut off mid-way")
        << 8 << bytes({0, 4, 1, 2}) << QStringList{"00000", "00000", "12000"};
    // In 4-bit data a run alternates the two nibbles of its byte, so 0xAB over five pixels is a,
    // b, a, b, a. The literal 0,3 takes three nibbles, c, d and e, from two bytes.
    QTest::newRow("4-bit pairs alternate") << 4 << bytes({5, 0xAB, 0, 0, 0, 3, 0xCD, 0xE0, 0, 1})
                                           << QStringList{"00000", "cde00", "ababa"};
    // 0,2,0,9 moves up nine rows, past the top, so the run after it is never drawn.
    QTest::newRow("delta past the top ends the picture")
        << 4 << bytes({0, 2, 0, 9, 5, 0xFF, 0, 1}) << QStringList{"00000", "00000", "00000"};
}

void TestBmpDecoder::runLengthGapsArePaletteEntryZero()
{
    QFETCH(int, bitCount);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, indices);

    Layout layout;
    layout.width = 5;
    layout.height = 3;
    layout.bitCount = bitCount;
    layout.compression = bitCount == 8 ? kRle8 : kRle4;
    layout.palette = Colours(16);
    layout.pixels = data;
    // A picture of the same size decoded just before leaves its pixels in memory that the
    // next decode is likely to be handed.
    Layout full = layout;
    // Five pixels of index 15 per row, then an end of line, three times; in 4-bit data 0xFF is two
    // nibbles of 15.
    const char fullRow[4] = {5, char(bitCount == 8 ? 15 : 0xFF), 0, 0};
    full.pixels = QByteArray(fullRow, 4).repeated(3);
    QCOMPARE(Decode(MakeBitmap(full)).pixelIndex(2, 1), 15);

    const QImage image = Decode(MakeBitmap(layout));
    QCOMPARE(Indices(image), indices);
    // Pixel (0, 0) must show the palette colour of its index.
    QCOMPARE(image.pixel(0, 0), layout.palette[indices[0][0].digitValue()]);
}

void TestBmpDecoder::cutOffRowsAreFilled_data()
{
    QTest::addColumn<int>("bitCount");
    QTest::addColumn<bool>("topDown");
    QTest::addColumn<int>("keptBytes");
    QTest::addColumn<QRgb>("fill");

    // 3x3 pictures cut inside the middle row: one whole row and part of another arrive.
    QTest::newRow("24-bit") << 24 << false << 12 + 4 << qRgb(0, 0, 0);
    // At 8 bits a row is 3 bytes padded to 4, and 2 more bytes give two pixels. At 4 bits a row
    // fits 2 bytes padded to 4, and 1 more byte gives two pixels. At 16 bits a row is 6 bytes
    // padded to 8, and 2 more give one pixel. Palette pictures fill with entry 0, the others with
    // black.
    QTest::newRow("8-bit") << 8 << false << 4 + 2 << Colours(3)[0];
    QTest::newRow("4-bit") << 4 << false << 4 + 1 << Colours(3)[0];
    QTest::newRow("16-bit") << 16 << false << 8 + 2 << qRgb(0, 0, 0);
    QTest::newRow("32-bit top-down") << 32 << true << 12 + 4 << qRgb(0, 0, 0);
    QTest::newRow("8-bit top-down") << 8 << true << 4 + 2 << Colours(3)[0];
}

void TestBmpDecoder::cutOffRowsAreFilled()
{
    QFETCH(int, bitCount);
    QFETCH(bool, topDown);
    QFETCH(int, keptBytes);
    QFETCH(QRgb, fill);

    Layout layout;
    layout.width = 3;
    layout.height = topDown ? -3 : 3;
    layout.bitCount = bitCount;
    if (bitCount <= 8)
        layout.palette = Colours(3);
    // Bits per row rounded up to a multiple of 32, in bytes: 3 × 24 = 72 bits gives 12 bytes.
    const int rowBytes = (3 * bitCount + 31) / 32 * 4;
    // Every stored byte is 0x11, so stored pixels differ from the fill colour.
    layout.pixels = QByteArray(rowBytes * 3, '\x11').left(keptBytes);

    const QImage image = Decode(MakeBitmap(layout));
    // Bottom-up files store image row 2 first, top-down ones row 0.
    const int firstStored = topDown ? 0 : 2;
    const int neverReached = topDown ? 2 : 0;
    const QRgb stored = image.pixel(0, firstStored);
    QVERIFY(stored != fill);
    QCOMPARE(image.pixel(2, firstStored), stored);
    // The middle row keeps the pixel whose bytes all arrived, and the rest is filled.
    QCOMPARE(image.pixel(0, 1), stored);
    QCOMPARE(image.pixel(2, 1), fill);
    for (int x = 0; x < 3; ++x)
        QCOMPARE(image.pixel(x, neverReached), fill);
}

void TestBmpDecoder::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QString invalid = QStringLiteral("Bitmap ist ungültig");
    const QString noMemory = QStringLiteral("Zu wenig Arbeitsspeicher");
    Layout plain;
    plain.bitCount = 24;
    plain.pixels = QByteArray(4, '\x40');
    const QByteArray good = MakeBitmap(plain);

    QTest::newRow("empty") << QByteArray() << invalid;
    QTest::newRow("other signature") << QByteArray("BA") + good.mid(2) << invalid;
    QTest::newRow("cut inside the info header") << good.left(30) << invalid;
    // Both headers, 14 + 40 = 54 bytes, and no pixels.
    QTest::newRow("no pixel data at all") << good.left(54) << invalid;

    Layout layout = plain;
    layout.headerSize = 66;
    // 66 bytes is not a header size the decoder accepts.
    QTest::newRow("66-byte header") << MakeBitmap(layout) << invalid;
    layout = plain;
    layout.compression = kJpeg;
    QTest::newRow("embedded JPEG") << MakeBitmap(layout) << invalid;
    layout.compression = 5;
    QTest::newRow("embedded PNG") << MakeBitmap(layout) << invalid;
    layout = plain;
    layout.compression = kRle8;
    // Run-length 8 requires 8 bits per pixel, and run-length data must be stored bottom-up.
    QTest::newRow("RLE8 with 24 bits") << MakeBitmap(layout) << invalid;
    layout = plain;
    layout.height = -1;
    layout.bitCount = 8;
    layout.compression = kRle8;
    QTest::newRow("top-down run-length data") << MakeBitmap(layout) << invalid;
    layout = plain;
    layout.bitCount = 16;
    layout.compression = kBitFields;
    layout.masks = {0xF00F, 0x0F00, 0x00F0};
    // Masks whose bits are not contiguous, or that reach past the 16 bits of a pixel, are refused.
    QTest::newRow("mask with a hole") << MakeBitmap(layout) << invalid;
    layout.masks = {0x1F0000, 0x07E0, 0x001F};
    QTest::newRow("mask beyond 16 bits") << MakeBitmap(layout) << invalid;
    layout = plain;
    layout.width = -4;
    QTest::newRow("negative width") << MakeBitmap(layout) << invalid;
    layout = plain;
    // The most negative 32-bit height cannot be negated into a top-down height.
    layout.height = std::numeric_limits<qint32>::min();
    QTest::newRow("height with no positive counterpart") << MakeBitmap(layout) << invalid;

    layout = plain;
    layout.width = 100000;
    layout.height = 100000;
    // These fail on memory rather than as invalid. 100000 × 100000 at 24 bits asks for 300000
    // bytes per row times 100000 rows, although the file holds only four pixel bytes.
    QTest::newRow("100000x100000 in a few bytes") << MakeBitmap(layout) << noMemory;
    layout.width = 1 << 30;
    layout.height = 1;
    QTest::newRow("a row wider than a picture can be") << MakeBitmap(layout) << noMemory;
}

void TestBmpDecoder::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(Failure(bytes), message);
}

// Only the memory budget limits size: a picture 20001 pixels wide opens under the default limit.
void TestBmpDecoder::memoryLimitIsTheOnlySizeLimit_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bitCount");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("fits");

    // 24-bit rows are padded to four bytes; 16-bit pictures take four bytes a pixel.
    QTest::newRow("wider than 16384") << 20001 << 2 << 24 << kPictureMemoryLimit << true;
    // 101 pixels at 24 bits take 303 bytes, padded to 304, so 50 rows need 15200 bytes; a limit of
    // exactly that fits, one byte less does not.
    QTest::newRow("24-bit exactly at the limit") << 101 << 50 << 24 << qint64(304 * 50) << true;
    QTest::newRow("24-bit one byte over") << 101 << 50 << 24 << qint64(304 * 50 - 1) << false;
    // 16-bit pixels are counted at four bytes each: 100 × 4 × 50 = 20000, so a limit of 19999 is
    // refused, although the file's rows take only 200 bytes each.
    QTest::newRow("16-bit counts four bytes") << 100 << 50 << 16 << qint64(400 * 50 - 1) << false;
}

void TestBmpDecoder::memoryLimitIsTheOnlySizeLimit()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bitCount);
    QFETCH(qint64, limit);
    QFETCH(bool, fits);

    Layout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = bitCount;
    const int rowBytes = (width * bitCount + 31) / 32 * 4;
    layout.pixels = QByteArray(rowBytes * height, '\xC0');
    if (!fits) {
        QCOMPARE(Failure(MakeBitmap(layout), limit), QStringLiteral("Zu wenig Arbeitsspeicher"));
        return;
    }
    const QImage image = Decode(MakeBitmap(layout), limit);
    QCOMPARE(image.size(), QSize(width, height));
    // The top-right pixel lies in the last stored row and carries the file's grey.
    QCOMPARE(image.pixel(width - 1, 0), qRgb(0xC0, 0xC0, 0xC0));
}

void TestBmpDecoder::uncompressedClaimNeedsItsRows_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("storedRows");
    QTest::addColumn<bool>("opens");

    // 8192x4096 at 8 bits is 32 MiB of rows; a sixteenth of them is 256 rows.
    QTest::newRow("a sixteenth of the rows") << 8192 << 4096 << 256 << true;
    QTest::newRow("less than a sixteenth") << 8192 << 4096 << 255 << false;
    // 20000 × 20000 claims 400 MB of rows but stores one, far below a sixteenth.
    QTest::newRow("20000x20000 with one row") << 20000 << 20000 << 1 << false;
    // Up to 16 MiB of rows everything opens, however little the file holds.
    QTest::newRow("4096x4096 with one row") << 4096 << 4096 << 1 << true;
}

void TestBmpDecoder::uncompressedClaimNeedsItsRows()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, storedRows);
    QFETCH(bool, opens);

    Layout layout;
    layout.width = width;
    layout.height = height;
    layout.palette = Colours(2);
    // Both widths are multiples of four, so stored rows need no padding; every stored byte is
    // index 1.
    layout.pixels = QByteArray(qsizetype(width) * storedRows, '\x01');
    const QByteArray bytes = MakeBitmap(layout);
    if (!opens) {
        // The message names the claimed size.
        QCOMPARE(Failure(bytes),
                 QStringLiteral("Bitmap ist ungültig: Die Datei ist viel zu kurz für %1 × %2 "
                                "Bildpunkte")
                     .arg(width)
                     .arg(height));
        return;
    }
    const QImage image = Decode(bytes);
    QCOMPARE(image.size(), QSize(width, height));
    // Bottom-up rows: the stored ones are at the bottom, the missing ones palette entry 0.
    QCOMPARE(image.pixelIndex(width - 1, height - 1), 1);
    QCOMPARE(image.pixelIndex(0, 0), 0);
}

void TestBmpDecoder::alphaIsLeftOutOfShownAndPicked()
{
    // A 32-bit picture whose left half is fully transparent red, right half opaque blue,
    // with its alpha mask in a version 5 header.
    Layout layout;
    layout.width = 4;
    layout.height = 2;
    layout.bitCount = 32;
    layout.headerSize = 124;
    layout.compression = kBitFields;
    layout.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // Each row holds two transparent red pixels (alpha 0) followed by two opaque blue ones.
    for (int i = 0; i < 8; ++i) {
        layout.pixels.append(4, '\0');
        Put32(layout.pixels, 4 * i, i % 4 < 2 ? 0x00FF0000 : 0xFF0000FF);
    }
    // The loader takes a path, so the bitmap goes through a temporary file that is removed along
    // with dir.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alpha.bmp"));
    WriteBytes(path, MakeBitmap(layout));

    TImage view;
    view.setPicture(LoadPictureFile(path));
    // The rendered view and the picked colours must both show the stored colour, not one blended
    // with what lies behind it.
    const QImage shown = view.grab().toImage();
    for (int x = 0; x < 4; ++x) {
        const QRgb picked = view.pixel(x, 1);
        QCOMPARE(picked, x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        QCOMPARE(shown.pixel(x, 1), picked);
    }
}

void TestBmpDecoder::forwardOnlyDeviceReadsTheSame()
{
    // The pixels sit behind a gap larger than any read-ahead, so the reader has to walk
    // forward through it; an embedded profile cannot be reached that way and is dropped.
    Layout layout;
    layout.width = 70;
    layout.height = 20;
    layout.bitCount = 8;
    layout.palette = Colours(256);
    layout.gapBeforePixels = 200000;
    // 70 pixels at 8 bits are padded to 72 bytes per row; byte i holds i × 7, truncated to a byte.
    for (int i = 0; i < 72 * 20; ++i)
        layout.pixels.append(char(i * 7));
    const QByteArray bytes = MakeBitmap(layout);

    PipeDevice pipe(bytes);
    const QImage fromPipe = DecodeBitmap(&pipe, kPictureMemoryLimit);
    const QImage seekable = Decode(bytes);
    // The pipe and the seekable buffer must decode to identical images.
    QCOMPARE(fromPipe, seekable);
    // Image row 19 is the first stored row, so its pixel 69 holds byte 69: 483 mod 256 = 227.
    QCOMPARE(seekable.pixelIndex(69, 19), 69 * 7 % 256);

    QByteArray cut = bytes;
    // Cutting every pixel byte and one byte of the gap ends the pipe before the pixels begin; that
    // must raise an error rather than return a picture.
    cut.truncate(bytes.size() - layout.pixels.size() - 1);
    PipeDevice shortPipe(cut);
    QVERIFY_THROWS_EXCEPTION(EImgError, DecodeBitmap(&shortPipe, kPictureMemoryLimit));
}

QTEST_MAIN(TestBmpDecoder)
#include "tst_bmpdecoder.moc"
