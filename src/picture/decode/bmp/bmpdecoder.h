#pragma once

#include <QImage>

class QIODevice;

// Decodes a whole bitmap file read from device. Indexed pictures come back as Indexed8
// with a colour for every index, 24-bit ones as RGB888 and 16/32-bit ones as RGB32, so
// each pixel reads back as the colour the file stores; alpha is left out. Every pixel is
// defined: where the data skips pixels or ends early they get palette entry 0, or black.
// Throws EImgError: "Bitmap ist ungültig", or "Zu wenig Arbeitsspeicher" when the picture
// would not fit in memoryLimit bytes (checked before anything large is allocated).
QImage DecodeBitmap(QIODevice *device, qint64 memoryLimit);

// Bytes the decoded picture of this file would take, judged from its headers alone.
qint64 BitmapDecodeMemory(QIODevice *device);
