#include "picture/bitmapreader.h"

#include "picture/pictureloader.h"
#include "platform/error.h"

#include <QIODevice>
#include <QImageReader>
#include <QtEndian>

namespace {

// Qt's reader turns down any bitmap above this many pixels before it allocates.
constexpr qint64 kQtMaxBitmapPixels = qint64(16384) * 16384;
constexpr int kHeaderBytes = 26;

// The pixel count the header claims, read by hand for headers Qt refuses to size.
qint64 ClaimedPixels(const QByteArray &head)
{
    if (head.size() < kHeaderBytes || !head.startsWith("BM"))
        return 0;
    const char *p = head.constData();
    const quint32 infoSize = qFromLittleEndian<quint32>(p + 14);
    if (infoSize == 12)
        return qint64(qFromLittleEndian<quint16>(p + 18)) * qFromLittleEndian<quint16>(p + 20);
    if (infoSize < 40)
        return 0;
    return qAbs(qint64(qFromLittleEndian<qint32>(p + 18))) *
           qAbs(qint64(qFromLittleEndian<qint32>(p + 22)));
}

[[noreturn]] void ThrowOutOfMemory()
{
    throw EImgError(QStringLiteral("Zu wenig Arbeitsspeicher"));
}

} // namespace

QImage ReadBitmap(QIODevice *device)
{
    const QByteArray head = device->peek(kHeaderBytes);
    QImageReader reader(device, QByteArrayLiteral("bmp"));
    // Qt's default limit of 256 MB would turn away ordinary large scans.
    reader.setAllocationLimit(int(kPictureMemoryLimit >> 20));

    // The header size is checked first so a lying header cannot make us allocate.
    // Qt may hand back 32-bit pixels whatever the file's depth.
    const QSize size = reader.size();
    if (size.width() > 0 && size.height() > 0) {
        if (qint64(size.width()) * size.height() * 4 > kPictureMemoryLimit)
            ThrowOutOfMemory();
    } else if (ClaimedPixels(head) > kQtMaxBitmapPixels) {
        ThrowOutOfMemory();
    }

    QImage image = reader.read();
    if (image.isNull())
        throw EImgError(QStringLiteral("Bitmap ist ungültig"));
    return image;
}
