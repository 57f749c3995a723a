#pragma once

#include <QByteArray>
#include <QImage>

struct PictureLoadControl;

// Decodes a whole JPEG file held in memory, turned as its EXIF orientation says and in
// sRGB. Colour pictures come back as RGB888, greyscale ones as Indexed8 with a grey
// palette, CMYK and YCCK ones as RGB32. Throws EImgError, or EPictureLoadCancelled when
// `control` asks it to stop.
QImage DecodeJpeg(const QByteArray &bytes, PictureLoadControl *control = nullptr);

// The same at 1/scaleDenom of the size (1, 2, 4 or 8), which costs a fraction of the full
// decode; fullSize, when given, receives the picture's own size.
QImage DecodeJpegScaled(const QByteArray &bytes, int scaleDenom, QSize *fullSize,
                        PictureLoadControl *control = nullptr);

// Memory the decode of this file would need, judged from its header alone.
qint64 JpegDecodeMemory(const QByteArray &bytes);
