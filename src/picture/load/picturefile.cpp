/*
 * Judges a path as a bitmap by its name's suffix, and builds the error for a picture file that
 * cannot be opened.
 */
#include "picture/load/picturefile.h"

#include <QFileInfo>

bool IsBitmapPath(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Only the file name's last dot counts, so "a.bmp.png" and a bare "bmp" are no bitmaps, while
    // "PHOTO.BMP" is.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot).compare(QLatin1String(".bmp"), Qt::CaseInsensitive) == 0;
}

EImgError CannotOpenPictureError(const QString &path, QString reason)
{
    // The error box ends the sentence itself.
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return CannotOpenError(path, reason);
}
