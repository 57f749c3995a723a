#include "picture/bitmapreader.h"

#include "picture/pictureloader.h"
#include "platform/error.h"

#include <QImageReader>

QImage ReadBitmap(QIODevice *device)
{
    QImageReader reader(device, QByteArrayLiteral("bmp"));
    // Qt's default limit of 256 MB would turn away ordinary large scans.
    reader.setAllocationLimit(int(kPictureMemoryLimit >> 20));

    // The header size is checked first so a lying header cannot make us allocate.
    // Top-down bitmaps report a negative height; Qt may hand back 32-bit pixels.
    const QSize size = reader.size();
    const qint64 bytes = qAbs(qint64(size.width())) * qAbs(qint64(size.height())) * 4;
    if (bytes > kPictureMemoryLimit)
        throw EImgError(QStringLiteral("Zu wenig Arbeitsspeicher"));

    QImage image = reader.read();
    if (image.isNull())
        throw EImgError(QStringLiteral("Bitmap ist ungültig"));
    return image;
}
