#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QtGlobal>

#include <functional>

// How often each colour of a picture occurs, in 32 levels per channel: small enough to
// cluster in a few milliseconds and to build for a 24-megapixel photo in a fraction of
// its decode time. Each bin keeps the exact mean of the colours that fell into it, so
// nothing is lost to the coarse grid but the split between neighbouring colours. A picture
// whose colours fill only a few hundred cells (a dark, misty or grey one, where that split
// is all there is) is counted again by its exact colours.
class ColourHistogram {
public:
    struct Bin {
        double r = 0, g = 0, b = 0; // mean sRGB bytes, 0..255
        quint64 count = 0;
    };

    // How many rows from the top of a picture still being decoded are final; -1 once it
    // never will be whole.
    using RowsReady = std::function<int()>;

    ColourHistogram() = default;
    // The pixels of `area` (the whole picture when it is empty), clipped to the picture.
    // With `rowsReady`, each row is counted once it is final, so that counting keeps pace
    // with the decode (a picture that never becomes whole leaves the histogram empty); a
    // packed or 32-bit RGB picture is needed for that.
    explicit ColourHistogram(const QImage &picture, QRect area = QRect(),
                             const RowsReady &rowsReady = {});

    // The bins that hold any pixel, in the order of their grid cell, so the same picture
    // always gives the same list.
    const QList<Bin> &bins() const { return bins_; }
    quint64 pixelCount() const { return pixels_; }

private:
    QList<Bin> bins_;
    quint64 pixels_ = 0;
};
