#include "picture/decode/qtpicturereader.h"

#include "picture/decode/colourprofile.h"
#include "picture/decode/flatten.h"
#include "picture/decode/memorylimit.h"
#include "platform/error.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <climits>

namespace {

// At the worst a 16-bit picture with alpha, its premultiplied copy and the 8-bit result
// are held at once.
constexpr qint64 kPeakBytesPerPixel = 8 + 8 + 4;

// PNG chunks up to the pixel data: does one of them embed a profile?
bool PngHasProfile(const QByteArray &bytes)
{
    qsizetype at = 8;
    while (at + 8 <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "iCCP")
            return true;
        if (type == "IDAT" || length > quint32(bytes.size()))
            return false;
        at += 12 + qsizetype(length);
    }
    return false;
}

// libpng sets aside the length a chunk claims before it reads the chunk, up to 2 GB for a
// file of a few bytes. A chunk the file cannot hold fails Qt's read in any case, so such a
// file is refused before the reader starts.
bool PngChunkRunsPastEnd(const QByteArray &bytes)
{
    qsizetype at = 8;
    while (at + 8 <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (length > quint64(bytes.size() - at - 8))
            return true;
        if (bytes.mid(at + 4, 4) == "IEND")
            return false;
        at += 12 + qsizetype(length);
    }
    return false;
}

// WebP keeps its profile in an "ICCP" chunk of the RIFF container.
bool WebPHasProfile(const QByteArray &bytes)
{
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        if (bytes.mid(at, 4) == "ICCP")
            return true;
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (length > quint32(bytes.size()))
            return false;
        at += 8 + qsizetype(length) + (length & 1);
    }
    return false;
}

// Qt's readers also make up colour spaces from PNG gamma chunks; only a profile the file
// carries counts, since a picture without one keeps its values.
bool HasEmbeddedProfile(const QByteArray &bytes, const QByteArray &format)
{
    if (format == "png")
        return PngHasProfile(bytes);
    if (format == "webp")
        return WebPHasProfile(bytes);
    return format == "tiff";
}

// Qt's GIF reader sizes a picture by its first frame but allocates the whole logical
// screen the header claims.
QSize ClaimedSize(QImageReader &reader, const QByteArray &bytes, const QByteArray &format)
{
    const QSize size = reader.size();
    if (format != "gif" || bytes.size() < 10)
        return size;
    const QSize screen(qFromLittleEndian<quint16>(bytes.constData() + 6),
                       qFromLittleEndian<quint16>(bytes.constData() + 8));
    return size.isValid() ? size.expandedTo(screen) : screen;
}

} // namespace

QImage ReadQtPicture(const QByteArray &bytes, const QByteArray &format, const QString &kindName,
                     const QString &fileName)
{
    const auto cannotRead = [&] {
        return EImgError(
            QStringLiteral("Die %1-Grafik %2 kann nicht gelesen werden").arg(kindName, fileName));
    };
    if (format == "png" && PngChunkRunsPastEnd(bytes))
        throw cannotRead();

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    const qint64 limit = PictureMemoryLimit();
    reader.setAllocationLimit(int(std::min<qint64>(limit >> 20, INT_MAX)));

    // A lying header is refused before the reader allocates anything.
    const QSize size = ClaimedSize(reader, bytes, format);
    if (size.isValid() && qint64(size.width()) * size.height() * kPeakBytesPerPixel > limit)
        throw OutOfMemoryError();

    QImage image = reader.read();
    if (image.isNull())
        throw cannotRead();
    const QColorSpace space = image.colorSpace();
    const bool convert =
        space.isValid() && space != QColorSpace::SRgb && HasEmbeddedProfile(bytes, format);
    image = FlattenOverWhite(image);
    if (image.isNull())
        throw OutOfMemoryError();
    if (convert)
        ConvertToSrgb(image, space.iccProfile());
    return image;
}
