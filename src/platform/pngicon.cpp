#include "platform/pngicon.h"

#include <QFile>
#include <QPixmap>

#include <png.h>

namespace {

// The simplified reader of libpng reports errors through its return values, so no jump
// crosses these frames.
QImage ReadPng(const QByteArray &bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), size_t(bytes.size())))
        return {};
    // Straight (not premultiplied) 8-bit channels in the byte order of QImage::Format_ARGB32.
    image.format =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage picture(int(image.width), int(image.height), QImage::Format_ARGB32);
    if (picture.isNull() || !png_image_finish_read(&image, nullptr, picture.bits(),
                                                   png_int_32(picture.bytesPerLine()), nullptr)) {
        png_image_free(&image);
        return {};
    }
    return picture;
}

} // namespace

QIcon PngIcon(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QIcon(QPixmap::fromImage(ReadPng(file.readAll())));
}
