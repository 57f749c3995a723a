#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reads PNG, GIF, WebP, TIFF and SVG through Qt's image plugins: the first frame or page,
// SVG at its natural size, turned as the file's orientation says, converted to sRGB when
// it carries a profile, and flattened to opaque 8-bit RGB32. Throws EImgError naming the
// file (`fileName`) and the format (`kindName`).
QImage ReadQtPicture(const QByteArray &bytes, const QByteArray &format, const QString &kindName,
                     const QString &fileName);
