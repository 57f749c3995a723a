#pragma once

#include <QByteArray>

// The orientation (1-8) an EXIF block records for the picture, 1 when it records none.
// `exif` is the APP1 payload, starting with "Exif\0\0".
int ExifOrientation(const QByteArray &exif);
