/*
 * Builds a chain of ever smaller copies of a picture, each half the previous one's width and
 * height, rounded up, and picks one to draw at a given scale. build first chooses a format whose
 * bytes can be averaged channel by channel. It then drops the largest levels until the estimated
 * bytes of the rest, up to kDeepestLevel, fit within kMaxShare of the picture's own size. Finally
 * it halves from the picture down, keeping levels from firstLevel_ on. levelFor maps a scale to a
 * kept level or to the picture itself.
 */
#include "picture/mippyramid.h"

#include <algorithm>
#include <cstring>

namespace {

bool HasGreyTable(const QImage &image)
{
    const QList<QRgb> table = image.colorTable();
    return !table.isEmpty() && std::all_of(table.begin(), table.end(), [](QRgb c) {
        return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
    });
}

// Formats whose bytes can be averaged channel by channel.
QImage::Format LevelFormat(const QImage &picture)
{
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_Grayscale8:
    case QImage::Format_ARGB32_Premultiplied:
        return picture.format();
    case QImage::Format_Indexed8:
        if (HasGreyTable(picture))
            return QImage::Format_Grayscale8;
        break;
    default:
        break;
    }
    // Any other format, and an indexed picture with real colours, is converted. With alpha it
    // becomes premultiplied ARGB, so averaging takes no colour from transparent pixels; without
    // alpha it becomes three-byte RGB.
    return picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB888;
}

int BytesPerPixel(QImage::Format format)
{
    return QImage(1, 1, format).depth() / 8;
}

QSize LevelSize(QSize picture, int level)
{
    const int scale = 1 << level;
    // Rounded up, so an odd edge keeps its last pixel: a width of 1001 gives 501 at level 1 and
    // 126 at level 3.
    return QSize((picture.width() + scale - 1) / scale, (picture.height() + scale - 1) / scale);
}

qsizetype LevelBytes(QSize picture, int level, int bytesPerPixel)
{
    const QSize size = LevelSize(picture, level);
    // Lines are padded to whole 32-bit words.
    const qsizetype line = (qsizetype(size.width()) * bytesPerPixel + 3) / 4 * 4;
    return line * size.height();
}

// One output line from two input lines (the second may be the first again at an odd end).
template <int N>
void HalveLine(const uchar *top, const uchar *bottom, int inWidth, uchar *out, int outWidth)
{
    for (int x = 0; x < outWidth; ++x) {
        const int left = 2 * x * N;
        // At an odd input width the last output pixel reads the last column twice: with inWidth 5
        // and x 2, left and right are both column 4. Adding 2 before the shift rounds to nearest,
        // so 10, 11, 12 and 13 average to 12.
        const int right = std::min(2 * x + 1, inWidth - 1) * N;
        for (int c = 0; c < N; ++c)
            out[x * N + c] = uchar(
                (top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c] + 2) >> 2);
    }
}

void HalveRows(const QImage &in, int inRow, int inRows, QImage &out, int outRow)
{
    const int bytesPerPixel = in.depth() / 8;
    const int outRows = (inRows + 1) / 2;
    for (int y = 0; y < outRows; ++y) {
        const uchar *top = in.constScanLine(inRow + 2 * y);
        const uchar *bottom = in.constScanLine(inRow + std::min(2 * y + 1, inRows - 1));
        uchar *line = out.scanLine(outRow + y);
        switch (bytesPerPixel) {
        case 1:
            HalveLine<1>(top, bottom, in.width(), line, out.width());
            break;
        case 3:
            HalveLine<3>(top, bottom, in.width(), line, out.width());
            break;
        default:
            HalveLine<4>(top, bottom, in.width(), line, out.width());
            break;
        }
    }
}

QImage Halved(const QImage &in)
{
    QImage out(LevelSize(in.size(), 1), in.format());
    if (!out.isNull())
        HalveRows(in, 0, in.height(), out, 0);
    return out;
}

// The first halving straight from the picture. A picture in another format is converted a
// band at a time, so that no full-size copy is ever made.
QImage HalvedPicture(const QImage &picture, QImage::Format format)
{
    if (picture.format() == format)
        return Halved(picture);
    QImage out(LevelSize(picture.size(), 1), format);
    if (out.isNull())
        return out;
    // An even band height keeps every band starting on an even picture row, so its row pairs match
    // the full picture's and y / 2 is its first output row; only the last band can be odd.
    constexpr int kBand = 64;
    for (int y = 0; y < picture.height(); y += kBand) {
        const int rows = std::min(kBand, picture.height() - y);
        const QImage band = picture.copy(0, y, picture.width(), rows).convertToFormat(format);
        HalveRows(band, 0, rows, out, y / 2);
    }
    return out;
}

} // namespace

void MipPyramid::build(const QImage &picture)
{
    levels_.clear();
    firstLevel_ = 1;
    if (picture.isNull() || picture.width() < 2 || picture.height() < 2)
        return;
    const QImage::Format format = LevelFormat(picture);
    const int bytesPerPixel = BytesPerPixel(format);
    const qsizetype budget = qsizetype(picture.sizeInBytes() * kMaxShare);
    auto total = [&](int from) {
        qsizetype sum = 0;
        for (int level = from; level <= kDeepestLevel; ++level)
            sum += LevelBytes(picture.size(), level, bytesPerPixel);
        return sum;
    };
    // Each step drops the largest level still counted; if level kDeepestLevel alone is over
    // budget, firstLevel_ ends past it and nothing is kept.
    while (firstLevel_ <= kDeepestLevel && total(firstLevel_) > budget)
        ++firstLevel_;

    QImage current = HalvedPicture(picture, format);
    for (int level = 1; level <= kDeepestLevel && !current.isNull(); ++level) {
        // The next level is made from this one before this one is moved into levels_. A 1 × 1
        // level has no next, which ends the loop early, and entry i still always holds level
        // firstLevel_ + i.
        QImage next = current.width() > 1 || current.height() > 1 ? Halved(current) : QImage();
        if (level >= firstLevel_)
            levels_.push_back(std::move(current));
        current = std::move(next);
    }
}

MipPyramid::Level MipPyramid::levelFor(const QImage &picture, double devicePixelsPerPixel) const
{
    Level chosen{&picture, 0};
    for (int i = 0; i < int(levels_.size()); ++i) {
        const int level = firstLevel_ + i;
        // Keeps the smallest kept level whose scale is at least the wanted one. With firstLevel_ 1
        // and 0.3 device pixels per pixel, level 1 (0.5) is chosen and level 2 (0.25) stops the
        // walk; with firstLevel_ 2 the picture itself comes back.
        if (1.0 / (1 << level) < devicePixelsPerPixel)
            break;
        chosen = Level{&levels_[i], level};
    }
    return chosen;
}

qsizetype MipPyramid::bytes() const
{
    qsizetype sum = 0;
    for (const QImage &level : levels_)
        sum += level.sizeInBytes();
    return sum;
}
