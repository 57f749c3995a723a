#pragma once

#include <QImage>

class QIODevice;

// Reads a bitmap from an open device with Qt's own reader. Throws EImgError.
QImage ReadBitmap(QIODevice *device);
