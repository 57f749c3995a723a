// Pictures decoded in a decoder process: hostile files and decoders that fail on purpose
// give their message, the decoder is gone afterwards, and Escape kills it.
#include "picture/decode/loadcontrol.h"
#include "picture/load/pictureloader.h"
#include "picture/load/pictureloadtask.h"
#include "picture/load/picturepreviewpane.h"
#include "picture/sandbox/decoderprotocol.h"
#include "picture/sandbox/isolateddecode.h"
#include "platform/error.h"
#include "platform/sanitizer.h"
#include "support/files.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kWindowGrowth = qint64(32) << 20;

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The JPEG with an EXIF block right after its start that records `orientation`.
QByteArray WithExifOrientation(const QByteArray &jpeg, int orientation)
{
    const QByteArray tiff = QByteArray("MM\0*\0\0\0\x08", 8) + // big-endian, first IFD at 8
                            QByteArray("\0\x01", 2) +          // one entry:
                            QByteArray("\x01\x12\0\x03\0\0\0\x01", 8) + // orientation, a SHORT
                            char(0) + char(orientation) + QByteArray(2, '\0') +
                            QByteArray(4, '\0'); // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    const QByteArray segment =
        QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QImage Sample()
{
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 15, 128));
    return image;
}

// A JPEG whose frame header claims another size; its data stays that of the sample.
QByteArray JpegClaiming(int width, int height)
{
    QByteArray jpeg = Encoded(Sample(), "jpg");
    for (qsizetype i = 2; i + 9 < jpeg.size();) {
        const auto marker = uchar(jpeg[i + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            qToBigEndian<quint16>(quint16(height), jpeg.data() + i + 5);
            qToBigEndian<quint16>(quint16(width), jpeg.data() + i + 7);
            break;
        }
        i += 2 + (uchar(jpeg[i + 2]) << 8 | uchar(jpeg[i + 3]));
    }
    return jpeg;
}

// An uncompressed 24-bit bitmap header claiming the size, followed by a few bytes.
QByteArray BitmapClaiming(int width, int height)
{
    QByteArray bytes(54 + 64, '\x40');
    bytes[0] = 'B';
    bytes[1] = 'M';
    qToLittleEndian<quint32>(quint32(bytes.size()), bytes.data() + 2);
    qToLittleEndian<quint32>(0, bytes.data() + 6);
    qToLittleEndian<quint32>(54, bytes.data() + 10);
    qToLittleEndian<quint32>(40, bytes.data() + 14);
    qToLittleEndian<qint32>(width, bytes.data() + 18);
    qToLittleEndian<qint32>(height, bytes.data() + 22);
    qToLittleEndian<quint16>(1, bytes.data() + 26);
    qToLittleEndian<quint16>(24, bytes.data() + 28);
    std::memset(bytes.data() + 30, 0, 24);
    return bytes;
}

quint32 Crc32(const char *data, qsizetype size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= uchar(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims the size, its checksum made to match.
QByteArray PngClaiming(int width, int height)
{
    QByteArray png = Encoded(Sample(), "png");
    qToBigEndian<quint32>(quint32(width), png.data() + 16);
    qToBigEndian<quint32>(quint32(height), png.data() + 20);
    qToBigEndian<quint32>(Crc32(png.constData() + 12, 17), png.data() + 29);
    return png;
}

// What the process holds in memory now, in bytes.
qint64 ResidentBytes()
{
    const QByteArray status = ReadBytes(QStringLiteral("/proc/self/status"));
    const qsizetype at = status.indexOf("VmRSS:");
    return status.mid(at + 6, status.indexOf('\n', at) - at - 6)
               .trimmed()
               .split(' ')[0]
               .toLongLong() *
           1024;
}

QByteArray SvgReferring(const QString &target)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' "
                          "xmlns:xlink='http://www.w3.org/1999/xlink' width='40' height='30'>"
                          "<rect width='40' height='30' fill='#3060c0'/>"
                          "<image width='40' height='30' xlink:href='%1'/></svg>")
        .arg(target)
        .toUtf8();
}

// Processes started by this one that are still there (zombies count: nobody reaped them).
QList<pid_t> Children()
{
    QList<pid_t> children;
    const QString self = QString::number(::getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray stat = ReadBytes(QStringLiteral("/proc/%1/stat").arg(entry));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1())
            children << entry.toInt();
    }
    return children;
}

QString Outcome(const std::function<QImage()> &decode)
{
    try {
        const QImage image = decode();
        return image.isNull() ? QStringLiteral("(null)") : QStringLiteral("(picture)");
    } catch (const EImgError &error) {
        return error.message();
    }
}

} // namespace

class TestIsolatedDecode : public QObject {
    Q_OBJECT

private:
    QString path(const QString &name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;

private slots:
    void initTestCase();
    void cleanup();
    void hostileFiles_data();
    void hostileFiles();
    void picturesMatchTheLoader_data();
    void picturesMatchTheLoader();
    void pastedBytesDecode();
    void firstRowsBecomeThePicture_data();
    void firstRowsBecomeThePicture();
    void escapeKillsTheDecoder();
    void previewNoLongerWantedKillsItsDecoder();
};

void TestIsolatedDecode::initTestCase()
{
    QVERIFY(dir_.isValid());
    SetDecoderIdleTimeout(1000);
}

void TestIsolatedDecode::cleanup()
{
    qunsetenv(decoderprotocol::kFaultVariable);
}

void TestIsolatedDecode::hostileFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("message"); // "(picture)": the picture comes back

    const QByteArray png = Encoded(Sample(), "png");
    const QString cannotRead = QStringLiteral("Die PNG-Grafik %1 kann nicht gelesen werden. %2");
    QTest::newRow("decoder crashes")
        << "crash.png" << png << QByteArray("crash")
        << cannotRead.arg(path("crash.png"), "Der Leseprozess ist abgestürzt");
    QTest::newRow("decoder hangs")
        << "hang.png" << png << QByteArray("hang")
        << cannotRead.arg(path("hang.png"), "Der Leseprozess gibt keine Antwort");
    QTest::newRow("decoder runs out of address space")
        << "memory.png" << png << QByteArray("memory")
        << cannotRead.arg(path("memory.png"), "Der Leseprozess braucht zu viel Speicher");

    QTest::newRow("JPEG of a few KB claiming 20000x15000")
        << "claim.jpg" << JpegClaiming(20000, 15000) << QByteArray()
        << "JPEG-Fehler: Die Datei ist viel zu klein für 20000 × 15000 Bildpunkte";
    QTest::newRow("bitmap of 118 bytes claiming 20000x20000")
        << "claim.bmp" << BitmapClaiming(20000, 20000) << QByteArray()
        << "Bitmap ist ungültig: Die Datei ist viel zu kurz für 20000 × 20000 Bildpunkte";
    QTest::newRow("PNG claiming 60000x60000")
        << "claim.png" << PngClaiming(60000, 60000) << QByteArray() << "Zu wenig Arbeitsspeicher";

    // References to files are not followed: the SVG shows without them, and neither a
    // FIFO nor the SVG itself is ever opened.
    QTest::newRow("SVG referring to itself")
        << "self.svg" << SvgReferring(path("self.svg")) << QByteArray() << "(picture)";
    QTest::newRow("SVG referring to a FIFO")
        << "fifo.svg" << SvgReferring(path("fifo")) << QByteArray() << "(picture)";
}

void TestIsolatedDecode::hostileFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, fault);
    QFETCH(QString, message);
#ifdef IMGPICKER_ADDRESS_SANITIZER
    if (fault == "memory")
        QSKIP("A checked build's decoder runs without the address-space cap");
#endif

    if (!QFileInfo::exists(path("fifo")))
        QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    WriteBytes(path(name), bytes);
    if (!fault.isEmpty())
        qputenv(decoderprotocol::kFaultVariable, fault);
    const qint64 before = ResidentBytes();
    QCOMPARE(Outcome([&] { return LoadPictureIsolated(path(name)); }), message);
    // Whatever the decoder went through, the window's process did not.
    QVERIFY2(ResidentBytes() - before < kWindowGrowth,
             qPrintable(QString::number(ResidentBytes() - before)));
    QVERIFY(BusyDecoders().isEmpty());
    // At most the spare waiting for the next picture is left.
    QVERIFY2(Children().size() <= 1, qPrintable(QString::number(Children().size())));
}

void TestIsolatedDecode::picturesMatchTheLoader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    QImage grey = Sample().convertToFormat(QImage::Format_Grayscale8);
    QTest::newRow("JPEG") << "photo.jpg" << Encoded(Sample(), "jpg");
    QTest::newRow("grey JPEG, indexed with its palette") << "grey.jpg" << Encoded(grey, "jpg");
    QTest::newRow("bitmap") << "photo.bmp" << Encoded(Sample(), "bmp");
    QTest::newRow("PNG") << "photo.png" << Encoded(Sample(), "png");
    // Rows that do not fill their last four bytes: the shared memory must pad them as a
    // picture of the window's own does.
    const QImage odd = Sample().copy(0, 0, 23, 15);
    QTest::newRow("JPEG, padded rows") << "odd.jpg" << Encoded(odd, "jpg");
    QTest::newRow("grey JPEG, padded rows")
        << "oddgrey.jpg" << Encoded(odd.convertToFormat(QImage::Format_Grayscale8), "jpg");
    QTest::newRow("bitmap, padded rows") << "odd.bmp" << Encoded(odd, "bmp");
}

void TestIsolatedDecode::picturesMatchTheLoader()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    WriteBytes(path(name), bytes);
    const QImage expected = LoadPictureFile(path(name));
    const QImage decoded = LoadPictureIsolated(path(name));
    QCOMPARE(decoded.format(), expected.format());
    QCOMPARE(decoded.colorTable(), expected.colorTable());
    QCOMPARE(decoded, expected);

    QSize box(10, 10);
    const PicturePreview preview = MakePicturePreviewIsolated(path(name), box);
    QVERIFY2(preview.error.isEmpty(), qPrintable(preview.error));
    QCOMPARE(preview.fullSize, expected.size());
    QCOMPARE(preview.picture, MakePicturePreview(path(name), box).picture);
}

void TestIsolatedDecode::pastedBytesDecode()
{
    const QByteArray png = Encoded(Sample(), "png");
    QCOMPARE(DecodePictureBytesIsolated(png, QStringLiteral("aus der Zwischenablage")),
             DecodePictureBytes(png, false));
    qputenv(decoderprotocol::kFaultVariable, "crash");
    QCOMPARE(Outcome([&] {
                 return DecodePictureBytesIsolated(png, QStringLiteral("aus der Zwischenablage"));
             }),
             QStringLiteral("Die PNG-Grafik aus der Zwischenablage kann nicht gelesen werden. "
                            "Der Leseprozess ist abgestürzt"));
}

void TestIsolatedDecode::firstRowsBecomeThePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shownEarly");

    // Tall enough for several batches of rows, each followed by the slow decoder's pause.
    QImage tall(40, 150, QImage::Format_RGB32);
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x)
            tall.setPixel(x, y, qRgb(x * 6, y, (x * y) % 256));
    QByteArray progressive;
    {
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setProgressiveScanWrite(true);
        writer.write(tall);
    }
    QTest::newRow("baseline JPEG") << "tall.jpg" << Encoded(tall, "jpg") << true;
    // Mirrored rows are final where they are decoded; turned ones become columns.
    QTest::newRow("JPEG mirrored by EXIF")
        << "tall-mirrored.jpg" << WithExifOrientation(Encoded(tall, "jpg"), 2) << true;
    QTest::newRow("JPEG stood on its side by EXIF")
        << "tall-turned.jpg" << WithExifOrientation(Encoded(tall, "jpg"), 6) << false;
    // Its rows come only once every scan is read, and a grey one's palette at the end.
    QTest::newRow("progressive JPEG") << "tall-progressive.jpg" << progressive << false;
    QTest::newRow("grey JPEG") << "tall-grey.jpg"
                               << Encoded(tall.convertToFormat(QImage::Format_Grayscale8), "jpg")
                               << false;
    QTest::newRow("PNG") << "tall.png" << Encoded(tall, "png") << false;
}

// A picture shown while it decodes: the rows counted final are already what the whole
// decode gives, and the picture the load ends with is exactly the in-process decode.
void TestIsolatedDecode::firstRowsBecomeThePicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shownEarly);
    WriteBytes(path(name), bytes);
    const QImage expected = LoadPictureFile(path(name));
    qputenv(decoderprotocol::kFaultVariable, "slow");

    PictureLoadControl control;
    std::mutex mutex;
    QImage firstRows;
    int announced = 0;
    QImage decoded;
    std::atomic<bool> done = false;
    // Pausing, the decoder uses no processor time for a while.
    SetDecoderIdleTimeout(600000);
    QString error;
    std::thread load([&] {
        try {
            decoded = LoadPictureIsolated(path(name), &control, [&](QImage picture) {
                const std::lock_guard lock(mutex);
                firstRows = std::move(picture);
                ++announced;
            });
        } catch (const EImgError &e) {
            error = e.message();
        }
        done = true;
    });
    bool seenHalfway = false;
    bool finalRowsMatch = true;
    while (!done) {
        QThread::msleep(5);
        const int rows = control.finalRows.load(std::memory_order_acquire);
        const std::lock_guard lock(mutex);
        if (firstRows.isNull() || rows <= 0 || rows >= firstRows.height())
            continue;
        seenHalfway = true;
        for (int y = 0; y < rows; ++y)
            finalRowsMatch &= std::memcmp(firstRows.constScanLine(y), expected.constScanLine(y),
                                          size_t(expected.width()) * 3) == 0;
    }
    load.join();
    SetDecoderIdleTimeout(1000);
    QCOMPARE(error, QString());
    QVERIFY(finalRowsMatch);
    QCOMPARE(decoded, expected);
    QCOMPARE(announced, shownEarly ? 1 : 0);
    QCOMPARE(seenHalfway, shownEarly);
    if (shownEarly) {
        QCOMPARE(firstRows, expected);
        QCOMPARE(control.finalRows.load(), expected.height());
    }
}

void TestIsolatedDecode::escapeKillsTheDecoder()
{
    // The decoder waits forever, as a Qt reader stuck in a file would.
    WriteBytes(path("stuck.png"), Encoded(Sample(), "png"));
    qputenv(decoderprotocol::kFaultVariable, "hang");
    SetDecoderIdleTimeout(600000);
    QWidget host;
    PictureLoadTask task(&host);
    pid_t decoder = 0;
    QTimer escape;
    connect(&escape, &QTimer::timeout, [&] {
        const QList<pid_t> busy = BusyDecoders();
        if (busy.isEmpty())
            return;
        decoder = busy.first();
        task.Cancel();
    });
    escape.start(20);
    QVERIFY(!task.Load(path("stuck.png")));
    escape.stop();
    SetDecoderIdleTimeout(1000);
    QVERIFY(decoder > 0);
    QTRY_VERIFY(!Children().contains(decoder));
}

void TestIsolatedDecode::previewNoLongerWantedKillsItsDecoder()
{
    // Every decoder waits forever, as one stuck in a big or hostile file would; the open
    // dialog's cursor moves on from one such file to the next, then the dialog closes.
    WriteBytes(path("first.png"), Encoded(Sample(), "png"));
    WriteBytes(path("second.png"), Encoded(Sample(), "png"));
    qputenv(decoderprotocol::kFaultVariable, "hang");
    SetDecoderIdleTimeout(600000);
    auto pane = std::make_unique<PicturePreviewPane>();
    pane->ShowFile(path("first.png"));
    QTRY_COMPARE(BusyDecoders().size(), 1);
    const pid_t first = BusyDecoders().first();

    pane->ShowFile(path("second.png"));
    QTRY_VERIFY(!Children().contains(first));
    QTRY_COMPARE(BusyDecoders().size(), 1);
    const pid_t second = BusyDecoders().first();
    QVERIFY(second != first);

    pane.reset();
    QTRY_VERIFY(!Children().contains(second));
    QTRY_VERIFY(BusyDecoders().isEmpty());
    SetDecoderIdleTimeout(1000);
}

QTEST_MAIN(TestIsolatedDecode)
#include "tst_isolateddecode.moc"
