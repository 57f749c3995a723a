#pragma once

#include <QImage>

// Makes any decoded picture the 8-bit opaque RGB32 that is shown and picked from: deeper
// samples are rounded to 8 bits, transparent areas are laid over white.
QImage FlattenOverWhite(const QImage &image);
