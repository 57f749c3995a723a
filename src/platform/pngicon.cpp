#include "platform/pngicon.h"

#include <QImageReader>
#include <QPixmap>

QIcon PngIcon(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}
