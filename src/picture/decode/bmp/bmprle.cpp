/*
 * Expands the run-length rows of a 4-, 8- or 24-bit bitmap straight into a preallocated picture.
 * DecodeRleRows reads byte pairs: a nonzero first byte is a run for Run8, Run4 or Run24, and a
 * zero one is an escape for end of line, end of bitmap, a cursor jump or literal pixels read by
 * Literal. Every write goes through RleWriter, which keeps the cursor, maps it to a scan line and
 * cuts writes at the right edge.
 */
#include "picture/decode/bmp/bmprle.h"

#include "picture/decode/bmp/bmpheader.h"
#include "picture/decode/bmp/bmpsource.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

// These are the second byte after a zero count. Any value from 3 up is a literal run of that many
// pixels.
enum Escape { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

// The cursor walks the picture from the bottom row up, the way the data is stored; it
// may stand right of the last column until the next end of line.
class RleWriter {
public:
    RleWriter(const BmpHeader &header, QImage &image)
        : image_(image), width_(header.width), height_(header.height),
          pixelBytes_(header.coding == BmpCoding::Rle24 ? 3 : 1)
    {}

    bool done() const { return y_ >= height_; }
    void endLine()
    {
        x_ = 0;
        ++y_;
    }
    // A delta only moves the cursor, so the skipped pixels keep what the image already held. A dy
    // that reaches the height makes done() true.
    void move(int dx, int dy)
    {
        x_ += dx;
        y_ += dy;
    }

    // How many of the next count pixels land inside the picture, and where.
    qint64 visible(qint64 count) const { return std::clamp<qint64>(width_ - x_, 0, count); }
    // Row y counts from the bottom, so y 0 is the last scan line. Callers only call this when
    // visible() is positive, so x_ lies inside the row.
    uchar *at() { return image_.scanLine(int(height_ - 1 - y_)) + x_ * pixelBytes_; }
    void advance(qint64 count) { x_ += count; }

private:
    QImage &image_;
    qint64 width_;
    qint64 height_;
    int pixelBytes_;
    qint64 x_ = 0;
    qint64 y_ = 0;
};

void Run8(RleWriter &out, int count, int index)
{
    const qint64 shown = out.visible(count);
    if (shown > 0)
        std::memset(out.at(), index, size_t(shown));
    // The cursor moves by the full count even past the edge. With width 10, x 8 and count 5, two
    // pixels are written and x becomes 13.
    out.advance(count);
}

void Run4(RleWriter &out, int count, int pair)
{
    const qint64 shown = out.visible(count);
    uchar *pixel = shown > 0 ? out.at() : nullptr;
    for (qint64 i = 0; i < shown; ++i)
        pixel[i] = uchar(i % 2 == 0 ? pair >> 4 : pair & 0x0F);
    out.advance(count);
}

void Run24(RleWriter &out, int count, const uchar bgr[3])
{
    const qint64 shown = out.visible(count);
    uchar *pixel = shown > 0 ? out.at() : nullptr;
    for (qint64 i = 0; i < shown; ++i) {
        pixel[3 * i] = bgr[2];
        pixel[3 * i + 1] = bgr[1];
        pixel[3 * i + 2] = bgr[0];
    }
    out.advance(count);
}

// Literal pixels; false when the data ends inside them.
bool Literal(BmpSource &source, RleWriter &out, BmpCoding coding, int count)
{
    const qint64 shown = out.visible(count);
    uchar *pixel = shown > 0 ? out.at() : nullptr;
    qint64 dataBytes = 0;
    if (coding == BmpCoding::Rle8) {
        dataBytes = count;
        for (qint64 i = 0; i < count; ++i) {
            const int value = source.byte();
            if (value < 0)
                return false;
            if (i < shown)
                pixel[i] = uchar(value);
        }
    } else if (coding == BmpCoding::Rle4) {
        // Two pixels share a byte, so 5 pixels take 3 bytes and the low nibble of the last byte is
        // dropped.
        dataBytes = (count + 1) / 2;
        for (qint64 i = 0; i < count; i += 2) {
            const int pair = source.byte();
            if (pair < 0)
                return false;
            if (i < shown)
                pixel[i] = uchar(pair >> 4);
            if (i + 1 < shown)
                pixel[i + 1] = uchar(pair & 0x0F);
        }
    } else {
        dataBytes = qint64(count) * 3;
        for (qint64 i = 0; i < count; ++i) {
            const int b = source.byte();
            const int g = source.byte();
            const int r = source.byte();
            if (r < 0)
                return false;
            if (i < shown) {
                pixel[3 * i] = uchar(r);
                pixel[3 * i + 1] = uchar(g);
                pixel[3 * i + 2] = uchar(b);
            }
        }
    }
    out.advance(count);
    // Literal runs are padded to an even number of bytes.
    if (dataBytes % 2 != 0 && source.byte() < 0)
        return false;
    return true;
}

} // namespace

void DecodeRleRows(BmpSource &source, const BmpHeader &header, QImage &image)
{
    RleWriter out(header, image);
    const BmpCoding coding = header.coding;
    while (!out.done()) {
        // The pair ends the picture when its second byte is missing. A first byte of zero marks an
        // escape.
        const int count = source.byte();
        const int value = source.byte();
        if (value < 0)
            return;
        if (count > 0) {
            if (coding == BmpCoding::Rle8) {
                Run8(out, count, value);
            } else if (coding == BmpCoding::Rle4) {
                Run4(out, count, value);
            } else {
                const int g = source.byte();
                const int r = source.byte();
                if (r < 0)
                    return;
                const uchar bgr[3] = {uchar(value), uchar(g), uchar(r)};
                Run24(out, count, bgr);
            }
            continue;
        }
        switch (value) {
        case kEndOfLine:
            out.endLine();
            break;
        case kEndOfBitmap:
            return;
        case kDelta: {
            const int dx = source.byte();
            const int dy = source.byte();
            if (dy < 0)
                return;
            out.move(dx, dy);
            break;
        }
        // Values from 3 up are literal pixels. If the data runs out inside them, the picture ends
        // with what was written so far.
        default:
            if (!Literal(source, out, coding, value))
                return;
        }
    }
}
