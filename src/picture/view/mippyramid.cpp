/*
 * Builds a mip pyramid for drawing a large picture scaled down: each level halves the one above it
 * by averaging 2x2 blocks. The first halving reads the picture directly, converted in bands when
 * its format is not one whose bytes can be averaged. Levels finer than needed to keep the total
 * within kMaxShare of the picture's bytes are computed but not kept, and levels().first records
 * the first kept level. The build can run on its own thread; levels() waits for it on first use,
 * and levelFor then picks the level that matches the drawing scale.
 */
#include "picture/view/mippyramid.h"

#include <algorithm>
#include <cstring>

namespace {

bool HasGreyTable(const QImage &image)
{
    const QList<QRgb> table = image.colorTable();
    // An empty table does not count as grey.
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
    // Premultiplied alpha is used so that averaging does not let the colour of transparent pixels
    // bleed into visible ones.
    return picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB888;
}

int BytesPerPixel(QImage::Format format)
{
    // Taken from the depth of a one-pixel image: 1, 3 or 4 for the formats LevelFormat returns.
    return QImage(1, 1, format).depth() / 8;
}

QSize LevelSize(QSize picture, int level)
{
    const int scale = 1 << level;
    // Sizes round up: a width of 5 gives 3 at level 1 and 2 at level 2.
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
    // Every pixel but an unpaired last one has a right partner; that loop is kept plain so
    // the compiler can vectorise it.
    const int paired = inWidth / 2;
    for (int x = 0; x < paired; ++x) {
        const uchar *t = top + 2 * x * N;
        const uchar *b = bottom + 2 * x * N;
        for (int c = 0; c < N; ++c)
            out[x * N + c] = uchar((t[c] + t[N + c] + b[c] + b[N + c] + 2) >> 2);
    }
    // An odd input width leaves one column without a partner; it is counted twice so the weights
    // still sum to four.
    if (paired < outWidth) {
        const uchar *t = top + 2 * paired * N;
        const uchar *b = bottom + 2 * paired * N;
        for (int c = 0; c < N; ++c)
            out[paired * N + c] = uchar((2 * t[c] + 2 * b[c] + 2) >> 2);
    }
}

void HalveRows(const QImage &in, int inRow, int inRows, QImage &out, int outRow)
{
    const int bytesPerPixel = in.depth() / 8;
    const int outRows = (inRows + 1) / 2;
    for (int y = 0; y < outRows; ++y) {
        const uchar *top = in.constScanLine(inRow + 2 * y);
        // With an odd row count the last output row uses the last input row as both top and
        // bottom.
        const uchar *bottom = in.constScanLine(inRow + std::min(2 * y + 1, inRows - 1));
        uchar *line = out.scanLine(outRow + y);
        switch (bytesPerPixel) {
        case 1:
            HalveLine<1>(top, bottom, in.width(), line, out.width());
            break;
        case 3:
            HalveLine<3>(top, bottom, in.width(), line, out.width());
            break;
        // Four bytes covers RGB32 and ARGB32_Premultiplied.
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
    // The band height is even, so each band starts on an even row and y / 2 is exactly its first
    // output row; only the last band can have an odd row count.
    constexpr int kBand = 64;
    for (int y = 0; y < picture.height(); y += kBand) {
        const int rows = std::min(kBand, picture.height() - y);
        const QImage band = picture.copy(0, y, picture.width(), rows).convertToFormat(format);
        HalveRows(band, 0, rows, out, y / 2);
    }
    return out;
}

MipPyramid::Levels BuildLevels(const QImage &picture)
{
    MipPyramid::Levels built;
    // A picture narrower or shorter than two pixels gets no levels.
    if (picture.isNull() || picture.width() < 2 || picture.height() < 2)
        return built;
    const QImage::Format format = LevelFormat(picture);
    const int bytesPerPixel = BytesPerPixel(format);
    const qsizetype budget = qsizetype(picture.sizeInBytes() * MipPyramid::kMaxShare);
    auto total = [&](int from) {
        qsizetype sum = 0;
        for (int level = from; level <= MipPyramid::kDeepestLevel; ++level)
            sum += LevelBytes(picture.size(), level, bytesPerPixel);
        return sum;
    };
    // Levels are dropped from the fine end until the rest fit the budget; if none fit, first
    // passes kDeepestLevel and nothing is kept.
    while (built.first <= MipPyramid::kDeepestLevel && total(built.first) > budget)
        ++built.first;

    QImage current = HalvedPicture(picture, format);
    // Levels below first are still computed, because each level comes from the one before it.
    for (int level = 1; level <= MipPyramid::kDeepestLevel && !current.isNull(); ++level) {
        // The chain ends once a level is 1x1, or when a halving yields a null image.
        QImage next = current.width() > 1 || current.height() > 1 ? Halved(current) : QImage();
        if (level >= built.first)
            built.images.push_back(std::move(current));
        current = std::move(next);
    }
    return built;
}

} // namespace

void MipPyramid::build(const QImage &picture)
{
    // Replacing a future that came from std::async waits for that build to finish before the new
    // levels are set.
    pending_ = {};
    levels_ = BuildLevels(picture);
}

void MipPyramid::buildInBackground(QImage picture)
{
    // The thread reads its own shallow copy; the picture's pixels are never written.
    levels_ = {};
    pending_ = std::async(std::launch::async,
                          [picture = std::move(picture)] { return BuildLevels(picture); });
}

const MipPyramid::Levels &MipPyramid::levels() const
{
    // The first call after a background build blocks until the build is done; get() empties the
    // future, so later calls return the stored levels.
    if (pending_.valid())
        levels_ = pending_.get();
    return levels_;
}

int MipPyramid::firstLevel() const
{
    return levels().first;
}

MipPyramid::Level MipPyramid::levelFor(const QImage &picture, double devicePixelsPerPixel) const
{
    const Levels &built = levels();
    Level chosen{&picture, 0};
    for (int i = 0; i < int(built.images.size()); ++i) {
        const int level = built.first + i;
        // The deepest level whose scale 1/2^level is not below the drawing scale is chosen.
        // Example: at 0.3, level 1 (0.5) fits and level 2 (0.25) does not, so level 1 is used.
        // With first at 2, the picture itself is used.
        if (1.0 / (1 << level) < devicePixelsPerPixel)
            break;
        chosen = Level{&built.images[size_t(i)], level};
    }
    return chosen;
}

qsizetype MipPyramid::bytes() const
{
    // Counts only the kept levels, and like every reader it first waits for a pending background
    // build.
    qsizetype sum = 0;
    for (const QImage &level : levels().images)
        sum += level.sizeInBytes();
    return sum;
}
