#include "picture/decode/bmp/bmpdecoder.h"

#include "picture/decode/bmp/bmpheader.h"
#include "picture/decode/bmp/bmprle.h"
#include "picture/decode/bmp/bmprows.h"
#include "picture/decode/bmp/bmpsource.h"
#include "picture/decode/picturestorage.h"
#include "platform/error.h"

#include <QColorSpace>
#include <QIODevice>

#include <climits>
#include <cstring>

namespace {

QImage::Format FormatFor(const BmpHeader &header)
{
    if (header.bitCount <= 8)
        return QImage::Format_Indexed8;
    if (header.bitCount == 24)
        return QImage::Format_RGB888;
    return QImage::Format_RGB32;
}

int DepthOf(QImage::Format format)
{
    return format == QImage::Format_Indexed8 ? 8 : format == QImage::Format_RGB888 ? 24 : 32;
}

// The size of the picture QImage would allocate, or -1 for one it cannot hold at all.
qint64 PictureBytes(const BmpHeader &header)
{
    const int depth = DepthOf(FormatFor(header));
    if (header.width > (INT_MAX - 31) / depth)
        return -1;
    const qint64 lineBytes = (qint64(header.width) * depth + 31) / 32 * 4;
    return lineBytes * header.height;
}

// A bitmap whose rows are stored uncompressed cannot hold a picture much larger than the
// file. A cut-off file still opens with its missing rows filled, but one that stores less
// than a sixteenth of a large picture only makes us allocate and fill gigabytes for a file
// of a few bytes. Pictures up to 16 MiB are always decoded: that is quick whatever it holds.
constexpr qint64 kClaimCheckedFrom = qint64(16) << 20;
constexpr qint64 kMinStoredShare = 16;

bool ClaimExceedsFile(const BmpHeader &header, qint64 storedBytes)
{
    if (header.coding != BmpCoding::Plain && header.coding != BmpCoding::Fields)
        return false;
    const qint64 claimed = header.rowBytes() * header.height;
    return claimed > kClaimCheckedFrom && storedBytes < claimed / kMinStoredShare;
}

// Hands an embedded ICC profile on with the picture; the pixels stay as stored.
void AttachProfile(BmpSource &source, const BmpHeader &header, QImage &image)
{
    if (header.profileSize == 0)
        return;
    QByteArray profile(header.profileSize, Qt::Uninitialized);
    if (!source.readAt(header.profileOffset, profile.data(), profile.size()))
        return;
    const QColorSpace space = QColorSpace::fromIccProfile(profile);
    if (space.isValid())
        image.setColorSpace(space);
}

} // namespace

QImage DecodeBitmap(QIODevice *device, qint64 memoryLimit)
{
    const qint64 start = device->isSequential() ? -1 : device->pos();
    BmpSource source(device);
    const BmpHeader header = ReadBmpHeader(source);
    if (source.atEnd())
        throw EImgError(QStringLiteral("Bitmap ist ungültig"));
    const qint64 bytes = PictureBytes(header);
    if (bytes < 0 || bytes > memoryLimit)
        throw OutOfMemoryError();
    // A pipe has no size to compare with; the memory limit alone guards it.
    if (start >= 0 && ClaimExceedsFile(header, device->size() - start - header.pixelOffset))
        throw EImgError(QStringLiteral("Bitmap ist ungültig: Die Datei ist viel zu kurz für "
                                       "%1 × %2 Bildpunkte")
                            .arg(header.width)
                            .arg(header.height));

    QImage image = PictureStorage::NewPicture(header.width, header.height, FormatFor(header));
    if (image.isNull())
        throw OutOfMemoryError();
    if (header.bitCount <= 8)
        image.setColorTable(header.palette);

    if (header.coding == BmpCoding::Plain || header.coding == BmpCoding::Fields) {
        DecodePlainRows(source, header, image);
    } else {
        std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
        DecodeRleRows(source, header, image);
    }
    AttachProfile(source, header, image);
    return image;
}

qint64 BitmapDecodeMemory(QIODevice *device)
{
    BmpSource source(device);
    const qint64 bytes = PictureBytes(ReadBmpHeader(source));
    return bytes < 0 ? LLONG_MAX : bytes;
}
