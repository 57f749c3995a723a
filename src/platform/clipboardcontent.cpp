#include "platform/clipboardcontent.h"

#include <QMimeData>
#include <QStringList>
#include <QVariant>

namespace {

// Picture formats the program decodes itself, the lossless and common ones first.
const char *const kPictureFormats[] = {"image/png", "image/bmp",  "image/x-bmp", "image/jpeg",
                                       "image/gif", "image/webp", "image/tiff",  "image/svg+xml"};

// The offered plain-text format, UTF-8 by preference; empty when there is none.
QString TextFormat(const QStringList &formats)
{
    const QString utf8 = QStringLiteral("text/plain;charset=utf-8");
    if (formats.contains(utf8))
        return utf8;
    if (formats.contains(QLatin1String("text/plain")))
        return QStringLiteral("text/plain");
    return {};
}

} // namespace

ClipboardContent ReadClipboard(const QMimeData &data,
                               const std::function<bool(const QString &text)> &wantPicture)
{
    ClipboardContent content;
    // The one question about the offered formats; everything below looks only at this list.
    const QStringList formats = data.formats();
    content.offered = !formats.isEmpty();
    if (const QString format = TextFormat(formats); !format.isEmpty())
        content.text = QString::fromUtf8(data.data(format));
    if (wantPicture && !wantPicture(content.text))
        return content;
    for (const char *format : kPictureFormats) {
        if (formats.contains(QLatin1String(format))) {
            content.pictureBytes = data.data(QString::fromLatin1(format));
            if (!content.pictureBytes.isEmpty())
                return content;
        }
    }
    // A picture from this program itself, or from a platform that hands it over decoded.
    if (formats.contains(QLatin1String("application/x-qt-image")))
        content.picture = qvariant_cast<QImage>(data.imageData());
    return content;
}
