#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a whole JPEG file held in memory. Colour pictures come back as RGB888,
// greyscale ones as Indexed8 with a grey palette. Throws EImgError.
QImage DecodeJpeg(const QByteArray &bytes);

// Memory the decode of this file would need, judged from its header alone.
qint64 JpegDecodeMemory(const QByteArray &bytes);
