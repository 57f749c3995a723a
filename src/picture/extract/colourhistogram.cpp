#include "picture/extract/colourhistogram.h"

#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

constexpr int kCells = 1 << 15; // 5 bits of each channel
constexpr qint64 kSampledPixels = 8'000'000;

// 32-bit sums keep the table small enough for the cache; a band never holds more pixels
// than a cell's sum of bytes can take.
constexpr qint64 kBandPixels = 0xFFFFFFFFll / 255;

struct Cell {
    quint32 count = 0;
    quint32 r = 0, g = 0, b = 0;
};
using Table = std::vector<Cell>;

inline void Count(Cell *cells, unsigned r, unsigned g, unsigned b)
{
    Cell &cell = cells[((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)];
    ++cell.count;
    cell.r += r;
    cell.g += g;
    cell.b += b;
}

// Counts every step-th pixel of every step-th row, from the area's top left corner.
void CountRows(const QImage &picture, QRect area, int step, int firstRow, int endRow, Cell *cells)
{
    const bool packed = picture.format() == QImage::Format_RGB888;
    for (int y = firstRow; y < endRow; ++y) {
        if ((y - area.top()) % step != 0)
            continue;
        if (packed) {
            const uchar *p = picture.constScanLine(y) + 3 * area.left();
            for (int x = 0; x < area.width(); x += step, p += 3 * step)
                Count(cells, p[0], p[1], p[2]);
        } else {
            const QRgb *row =
                reinterpret_cast<const QRgb *>(picture.constScanLine(y)) + area.left();
            for (int x = 0; x < area.width(); x += step)
                Count(cells, qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
        }
    }
}

} // namespace

ColourHistogram::ColourHistogram(const QImage &picture, QRect area)
{
    area = area.isEmpty() ? picture.rect() : area.intersected(picture.rect());
    if (area.isEmpty())
        return;
    QImage pixels = picture;
    // Decoded photos come as packed or 32-bit RGB and are read in place; anything else is
    // converted, which only small or rare pictures need.
    if (pixels.format() != QImage::Format_RGB32 && pixels.format() != QImage::Format_ARGB32 &&
        pixels.format() != QImage::Format_RGB888) {
        pixels = picture.copy(area).convertToFormat(QImage::Format_RGB32);
        area.moveTo(0, 0);
    }

    // Bands of rows are counted into tables of their own, by as many threads as there are
    // cores; the tables are added up as integers, so the result is the same however the
    // bands were shared out.
    // A large picture is sampled on a regular grid: a few million pixels give the same
    // clusters as all of them, and counting is what costs, one cache miss per pixel.
    const qint64 total = qint64(area.width()) * area.height();
    int step = 1;
    while (total / (qint64(step) * step) > kSampledPixels)
        ++step;
    const int threads = total < 1'000'000 ? 1 : std::clamp(QThread::idealThreadCount(), 1, 4);
    const int bands = int(std::max<qint64>(threads, (total + kBandPixels - 1) / kBandPixels));
    std::vector<Table> tables(bands, Table(kCells));
    auto bandStart = [&](int band) {
        return area.top() + int(qint64(area.height()) * band / bands);
    };
    auto work = [&](int first) {
        for (int band = first; band < bands; band += threads)
            CountRows(pixels, area, step, bandStart(band), bandStart(band + 1),
                      tables[band].data());
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(work, t);
    work(0);
    for (std::thread &worker : workers)
        worker.join();

    for (int i = 0; i < kCells; ++i) {
        quint64 count = 0, r = 0, g = 0, b = 0;
        for (const Table &table : tables) {
            count += table[i].count;
            r += table[i].r;
            g += table[i].g;
            b += table[i].b;
        }
        if (count == 0)
            continue;
        const double n = double(count);
        bins_.append({r / n, g / n, b / n, count});
        pixels_ += count;
    }
}
