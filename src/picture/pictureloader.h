#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decoding a picture may take at most this much memory (decoded image plus the
// decoder's own whole-picture buffers). A lying header must not make us try more.
inline constexpr qint64 kPictureMemoryLimit = qint64(4) << 30;

// Loads a picture as the "Grafik laden" command does. Returns the decoded image; throws
// EImgError with the exact text the user sees. Files named *.bmp (any case) are read as
// bitmaps, everything else as JPEG.
QImage LoadPictureFile(const QString &path);

// Same, for the bytes of an already-read file: isBitmap selects the bitmap route.
QImage DecodePictureBytes(const QByteArray &bytes, bool isBitmap);
