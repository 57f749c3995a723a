#pragma once

#include <QSize>
#include <QString>

// A zoom as an exact fraction, so that a picture coordinate maps back to the same pixel
// whichever way it is computed.
struct ZoomFactor {
    int num = 1;
    int den = 1;

    double value() const { return double(num) / den; }
    bool isOne() const { return num == den; }
    friend bool operator==(ZoomFactor a, ZoomFactor b)
    {
        return qint64(a.num) * b.den == qint64(b.num) * a.den;
    }
    friend bool operator<(ZoomFactor a, ZoomFactor b)
    {
        return qint64(a.num) * b.den < qint64(b.num) * a.den;
    }
};

inline constexpr ZoomFactor kSmallestZoom{1, 32};
inline constexpr ZoomFactor kLargestZoom{32, 1};

// The next rung of the ladder 1/32 ... 32 above or below any zoom; the ends stay put.
ZoomFactor ZoomStepIn(ZoomFactor current);
ZoomFactor ZoomStepOut(ZoomFactor current);

// The largest zoom at which the whole picture fits the box. Enlarging goes by whole rungs so
// that pixels stay equal squares; shrinking is exact, within the ladder's ends.
ZoomFactor ZoomToFit(QSize picture, QSize box);

// "25 %", "3,1 %": what the user reads in the corner of the picture box.
QString ZoomPercentText(ZoomFactor zoom);
