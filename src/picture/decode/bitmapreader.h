#pragma once

#include <QImage>

class QIODevice;

// Reads a bitmap from an open device with the program's own decoder, within the
// program's memory limit for one picture. Throws EImgError.
QImage ReadBitmap(QIODevice *device);
