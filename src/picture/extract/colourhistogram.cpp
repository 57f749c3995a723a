#include "picture/extract/colourhistogram.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kCells = 1 << 15; // 5 bits of each channel
constexpr qint64 kSampledPixels = 8'000'000;
// A picture in no more cells than this is counted again by its exact colours: its colours lie
// so close together that the grid would merge the ones that tell its parts apart.
constexpr int kFineCells = 512;
constexpr int kFineColours = 1 << 9; // the exact colours of one cell: 3 bits of each channel

// 32-bit sums keep the table small enough for the cache; a band never holds more pixels
// than a cell's sum of bytes can take.
constexpr qint64 kBandPixels = 0xFFFFFFFFll / 255;

struct Cell {
    quint32 count = 0;
    quint32 r = 0, g = 0, b = 0;
};
using Table = std::vector<Cell>;

inline int CellOf(unsigned r, unsigned g, unsigned b)
{
    return int(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

struct CountCell {
    Cell *cells;
    void operator()(unsigned r, unsigned g, unsigned b) const
    {
        Cell &cell = cells[CellOf(r, g, b)];
        ++cell.count;
        cell.r += r;
        cell.g += g;
        cell.b += b;
    }
};

// Counts exact colours, in the cells that hold any pixel (`denseOf` gives a cell's place
// among them).
struct CountColour {
    const int *denseOf;
    quint32 *counts;
    void operator()(unsigned r, unsigned g, unsigned b) const
    {
        ++counts[denseOf[CellOf(r, g, b)] * kFineColours +
                 int(((r & 7) << 6) | ((g & 7) << 3) | (b & 7))];
    }
};

// Counts every step-th pixel of every step-th row, from the area's top left corner.
template <typename Counter>
void CountRows(const QImage &picture, QRect area, int step, int firstRow, int endRow,
               const Counter &count)
{
    const bool packed = picture.format() == QImage::Format_RGB888;
    for (int y = firstRow; y < endRow; ++y) {
        if ((y - area.top()) % step != 0)
            continue;
        if (packed) {
            const uchar *p = picture.constScanLine(y) + 3 * area.left();
            for (int x = 0; x < area.width(); x += step, p += 3 * step)
                count(p[0], p[1], p[2]);
        } else {
            const QRgb *row =
                reinterpret_cast<const QRgb *>(picture.constScanLine(y)) + area.left();
            for (int x = 0; x < area.width(); x += step)
                count(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
        }
    }
}

// CountRows over rows that may still be coming: each stretch as soon as it is final. False
// when the picture will never be whole.
template <typename Counter>
bool CountFinalRows(const QImage &picture, QRect area, int step, int firstRow, int endRow,
                    const ColourHistogram::RowsReady &rowsReady, const Counter &count)
{
    for (int y = firstRow; y < endRow;) {
        const int ready = rowsReady ? rowsReady() : endRow;
        if (ready < 0)
            return false;
        if (ready <= y) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const int upTo = std::min(endRow, ready);
        CountRows(picture, area, step, y, upTo, count);
        y = upTo;
    }
    return true;
}

} // namespace

ColourHistogram::ColourHistogram(const QImage &picture, QRect area, const RowsReady &rowsReady)
{
    area = area.isEmpty() ? picture.rect() : area.intersected(picture.rect());
    if (area.isEmpty())
        return;
    QImage pixels = picture;
    // Decoded photos come as packed or 32-bit RGB and are read in place; anything else is
    // converted, which only small or rare pictures need.
    if (pixels.format() != QImage::Format_RGB32 && pixels.format() != QImage::Format_ARGB32 &&
        pixels.format() != QImage::Format_RGB888) {
        Q_ASSERT(!rowsReady);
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
    auto bandStart = [&](int band) {
        return area.top() + int(qint64(area.height()) * band / bands);
    };
    std::atomic<bool> whole = true;
    auto countBands = [&](const auto &counterOfBand) {
        auto work = [&](int first) {
            for (int band = first; band < bands && whole; band += threads) {
                if (!CountFinalRows(pixels, area, step, bandStart(band), bandStart(band + 1),
                                    rowsReady, counterOfBand(band)))
                    whole = false;
            }
        };
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back(work, t);
        work(0);
        for (std::thread &worker : workers)
            worker.join();
    };

    std::vector<Table> tables(bands, Table(kCells));
    countBands([&](int band) { return CountCell{tables[band].data()}; });
    if (!whole)
        return;

    std::vector<int> denseOf(kCells, -1);
    int used = 0;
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
        denseOf[i] = used++;
        const double n = double(count);
        bins_.append({r / n, g / n, b / n, count});
        pixels_ += count;
    }
    if (used > kFineCells)
        return;

    tables.clear();
    std::vector<std::vector<quint32>> counts(
        bands, std::vector<quint32>(std::size_t(used) * kFineColours));
    countBands([&](int band) { return CountColour{denseOf.data(), counts[band].data()}; });
    bins_.clear();
    for (int cell = 0; cell < kCells; ++cell) {
        if (denseOf[cell] < 0)
            continue;
        for (int fine = 0; fine < kFineColours; ++fine) {
            quint64 count = 0;
            for (const std::vector<quint32> &band : counts)
                count += band[std::size_t(denseOf[cell]) * kFineColours + fine];
            if (count == 0)
                continue;
            const int r = ((cell >> 10) << 3) | (fine >> 6);
            const int g = (((cell >> 5) & 31) << 3) | ((fine >> 3) & 7);
            const int b = ((cell & 31) << 3) | (fine & 7);
            bins_.append({double(r), double(g), double(b), count});
        }
    }
}
