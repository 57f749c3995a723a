#include "picture/decode/bmp/bmprows.h"

#include "picture/decode/bmp/bmpheader.h"
#include "picture/decode/bmp/bmpsource.h"

#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Scales an n-bit channel to 0..255 with rounding, so that the largest n-bit value is
// full white rather than the 248 that shifting would give.
class ChannelScale {
public:
    explicit ChannelScale(const BmpChannel &channel) : channel_(channel)
    {
        if (channel.bits == 0 || channel.bits > kTableBits)
            return;
        table_.resize(size_t(1) << channel.bits);
        for (size_t v = 0; v < table_.size(); ++v)
            table_[v] = Scale(v);
    }

    uchar operator()(quint32 pixel) const
    {
        const quint32 value = (pixel & channel_.mask) >> channel_.shift;
        if (channel_.bits == 0)
            return 0;
        return channel_.bits <= kTableBits ? table_[value] : Scale(value);
    }

private:
    static constexpr int kTableBits = 16;

    uchar Scale(quint64 value) const
    {
        const quint64 top = (quint64(1) << channel_.bits) - 1;
        return uchar((value * 510 + top) / (2 * top));
    }

    BmpChannel channel_;
    std::vector<uchar> table_;
};

class RowConverter {
public:
    explicit RowConverter(const BmpHeader &header)
        : header_(header), red_(header.red), green_(header.green), blue_(header.blue)
    {
        if (header.bitCount == 16) {
            sixteen_.resize(65536);
            for (quint32 p = 0; p < 65536; ++p)
                sixteen_[p] = qRgb(red_(p), green_(p), blue_(p));
        }
        plain32_ = header.bitCount == 32 && header.red.mask == 0xFF0000 &&
                   header.green.mask == 0xFF00 && header.blue.mask == 0xFF;
    }

    // The file's row sits at the start of line; it becomes the picture's row in place.
    void operator()(uchar *line, qsizetype lineBytes) const
    {
        const qint64 width = header_.width;
        switch (header_.bitCount) {
        case 1:
        case 2:
        case 4:
            Expand(line, width);
            std::memset(line + width, 0, size_t(lineBytes - width));
            break;
        case 8:
            break;
        case 16: {
            // Right to left, so each pixel is read before its wider result lands on it.
            auto *out = reinterpret_cast<QRgb *>(line);
            for (qint64 x = width - 1; x >= 0; --x)
                out[x] = sixteen_[qFromLittleEndian<quint16>(line + 2 * x)];
            break;
        }
        case 24:
            for (qint64 x = 0; x < width; ++x)
                std::swap(line[3 * x], line[3 * x + 2]);
            break;
        case 32: {
            auto *pixels = reinterpret_cast<QRgb *>(line);
            if (plain32_) {
                for (qint64 x = 0; x < width; ++x)
                    pixels[x] = 0xFF000000 | qFromLittleEndian<quint32>(line + 4 * x);
            } else {
                for (qint64 x = 0; x < width; ++x) {
                    const quint32 p = qFromLittleEndian<quint32>(line + 4 * x);
                    pixels[x] = qRgb(red_(p), green_(p), blue_(p));
                }
            }
            break;
        }
        }
    }

private:
    void Expand(uchar *line, qint64 width) const
    {
        const int bits = header_.bitCount;
        const int mask = (1 << bits) - 1;
        // Right to left: pixel x never lies in a byte before x.
        for (qint64 x = width - 1; x >= 0; --x) {
            const qint64 bit = x * bits;
            line[x] = uchar((line[bit / 8] >> (8 - bits - bit % 8)) & mask);
        }
    }

    const BmpHeader &header_;
    ChannelScale red_;
    ChannelScale green_;
    ChannelScale blue_;
    std::vector<QRgb> sixteen_;
    bool plain32_ = false;
};

} // namespace

void DecodePlainRows(BmpSource &source, const BmpHeader &header, QImage &image)
{
    const RowConverter convert(header);
    const qint64 fileRow = header.rowBytes();
    const qsizetype lineBytes = image.bytesPerLine();
    int row = 0;
    for (; row < header.height; ++row) {
        uchar *line = image.scanLine(header.topDown ? row : header.height - 1 - row);
        const qint64 got = source.read(reinterpret_cast<char *>(line), fileRow);
        if (got < fileRow)
            std::memset(line + got, 0, size_t(fileRow - got));
        convert(line, lineBytes);
        if (got < fileRow) {
            ++row;
            break;
        }
    }
    // The rows the file never reaches lie together in memory, and all-zero bytes decode to
    // the same row in every layout: palette entry 0, or black. A tiny file may claim
    // millions of rows, so they are filled in one go.
    const int missing = header.height - row;
    if (missing == 0)
        return;
    uchar *first = image.scanLine(header.topDown ? row : 0);
    const qsizetype bytes = lineBytes * missing;
    if (image.format() == QImage::Format_RGB32)
        std::fill_n(reinterpret_cast<QRgb *>(first), bytes / 4, qRgb(0, 0, 0));
    else
        std::memset(first, 0, size_t(bytes));
}
