#include "picture/decode/flatten.h"

#include <QRgba64>

namespace {

bool IsDeep(QImage::Format format)
{
    return format == QImage::Format_Grayscale16 ||
           QImage::toPixelFormat(format).bitsPerPixel() > 32;
}

// Colour and alpha are both in 0..65535; white fills what the alpha leaves uncovered. The
// sum is rounded to 8 bits in one step, so no rounding error is taken twice.
uchar OverWhite(quint64 premultiplied, quint64 alpha)
{
    const quint64 value = (premultiplied + (65535 - alpha)) * 255;
    return uchar((value + 32767) / 65535);
}

} // namespace

QImage FlattenOverWhite(const QImage &image)
{
    if (!image.hasAlphaChannel() && !IsDeep(image.format()))
        return image.convertToFormat(QImage::Format_RGB32);

    const QImage wide = image.convertToFormat(QImage::Format_RGBA64_Premultiplied);
    QImage flat(wide.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return flat;
    for (int y = 0; y < wide.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgba64 *>(wide.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(flat.scanLine(y));
        for (int x = 0; x < wide.width(); ++x) {
            const QRgba64 p = in[x];
            out[x] = qRgb(OverWhite(p.red(), p.alpha()), OverWhite(p.green(), p.alpha()),
                          OverWhite(p.blue(), p.alpha()));
        }
    }
    return flat;
}
