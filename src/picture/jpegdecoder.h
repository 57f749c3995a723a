#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a whole JPEG file held in memory. Colour pictures come back as RGB888,
// greyscale ones as Indexed8 with a grey palette. Throws EImgError.
QImage DecodeJpeg(const QByteArray &bytes);

// The same at 1/scaleDenom of the size (1, 2, 4 or 8), which costs a fraction of the full
// decode; fullSize, when given, receives the picture's own size.
QImage DecodeJpegScaled(const QByteArray &bytes, int scaleDenom, QSize *fullSize);

// Memory the decode of this file would need, judged from its header alone.
qint64 JpegDecodeMemory(const QByteArray &bytes);
