#pragma once

#include <QList>
#include <QRgb>
#include <QtGlobal>

class BmpSource;

// How the pixel rows of a bitmap are stored.
enum class BmpCoding {
    Plain,  // uncompressed, palette indices or the default 5-5-5 / 8-8-8 layouts
    Fields, // uncompressed 16 or 32 bits with channel masks
    Rle4,
    Rle8,
    Rle24,
};

// One colour channel of a 16- or 32-bit pixel: a run of bits somewhere in the pixel.
struct BmpChannel {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;
};

struct BmpHeader {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    BmpCoding coding = BmpCoding::Plain;
    BmpChannel red;
    BmpChannel green;
    BmpChannel blue;
    // Always 2^bitCount entries for indexed pictures: entries the file does not give are
    // black, so every index a row can hold has a colour.
    QList<QRgb> palette;
    qint64 pixelOffset = 0;
    // An ICC profile embedded in the file, 0 bytes when there is none.
    qint64 profileOffset = 0;
    qint64 profileSize = 0;

    qint64 rowBytes() const { return (qint64(width) * bitCount + 31) / 32 * 4; }
};

// Reads the file and info headers, the masks and the palette, and leaves the source at
// the first byte of the pixel rows. Throws EImgError "Bitmap ist ungültig".
BmpHeader ReadBmpHeader(BmpSource &source);
