#include "picture/decode/orientedrows.h"

#include <algorithm>
#include <cstring>

namespace {

// A higher band writes longer stretches of each row of the picture; these bounds keep it in
// the processor's cache for photos of usual widths.
constexpr int kMinBandRows = 16;
constexpr qint64 kBandBytes = qint64(4) << 20;
constexpr int kRunsAtOnce = 16;

template <int Bytes> struct Pixel {
    unsigned char bytes[Bytes];
};

template <int Bytes> void MirrorRow(unsigned char *row, int width)
{
    auto *pixels = reinterpret_cast<Pixel<Bytes> *>(row);
    std::reverse(pixels, pixels + width);
}

// Stored pixel (x, y) lands in row x (or width-1-x) and column y (or height-1-y). A few
// columns of the band at a time are gathered into runs, each the band's part of one row of
// the picture, and each run is stored in one piece: that reads the band along its rows and
// writes the picture in long stretches, where pixel by pixel both would wait for memory.
template <int Bytes> void LayBandAsColumns(const OrientedRows &rows, int first, int count)
{
    const bool rowsReversed = rows.orientation == 7 || rows.orientation == 8;
    const bool columnsReversed = rows.orientation == 6 || rows.orientation == 7;
    const qsizetype start = columnsReversed ? rows.height - first - count : first;
    const qsizetype runBytes = qsizetype(rows.bandRows) * Bytes;
    for (int x0 = 0; x0 < rows.width; x0 += kRunsAtOnce) {
        const int runs = std::min(kRunsAtOnce, rows.width - x0);
        for (int i = 0; i < count; ++i) {
            const unsigned char *source = rows.band + i * rows.bandBytesPerLine + x0 * Bytes;
            unsigned char *target = rows.runs + (columnsReversed ? count - 1 - i : i) * Bytes;
            for (int r = 0; r < runs; ++r)
                std::memcpy(target + r * runBytes, source + r * Bytes, Bytes);
        }
        for (int r = 0; r < runs; ++r) {
            const int x = x0 + r;
            unsigned char *row =
                rows.pixels + qsizetype(rowsReversed ? rows.width - 1 - x : x) * rows.bytesPerLine;
            std::memcpy(row + start * Bytes, rows.runs + r * runBytes, size_t(count) * Bytes);
        }
    }
}

template <int Bytes> void PlaceRowsOf(const OrientedRows &rows, int first, int count)
{
    if (rows.band) {
        LayBandAsColumns<Bytes>(rows, first, count);
    } else if (rows.orientation == 2 || rows.orientation == 3) {
        for (int i = 0; i < count; ++i)
            MirrorRow<Bytes>(RowTarget(rows, first + i, i), rows.width);
    }
}

} // namespace

int BandRowsFor(qsizetype rowBytes, int height)
{
    const qint64 fitting = kBandBytes / std::max<qsizetype>(rowBytes, 1);
    return int(std::min<qint64>({std::max<qint64>(fitting, kMinBandRows), kMaxBandRows, height}));
}

qint64 BandBytesFor(int bandRows, qsizetype rowBytes, int pixelBytes)
{
    return qint64(bandRows) * (rowBytes + kRunsAtOnce * pixelBytes);
}

unsigned char *RowTarget(const OrientedRows &rows, int y, int index)
{
    if (rows.band)
        return rows.band + index * rows.bandBytesPerLine;
    const bool upsideDown = rows.orientation == 3 || rows.orientation == 4;
    return rows.pixels + qsizetype(upsideDown ? rows.height - 1 - y : y) * rows.bytesPerLine;
}

void PlaceRows(const OrientedRows &rows, int first, int count)
{
    if (rows.orientation == 1 || rows.orientation == 4)
        return;
    switch (rows.pixelBytes) {
    case 1:
        PlaceRowsOf<1>(rows, first, count);
        break;
    case 3:
        PlaceRowsOf<3>(rows, first, count);
        break;
    default:
        PlaceRowsOf<4>(rows, first, count);
        break;
    }
}
