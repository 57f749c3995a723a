/*
 * Steps a zoom fraction along a fixed ladder of seventeen rungs from 1/32 to 32, picks the zoom
 * that fits a picture into a box, and formats a zoom as a percentage. Stepping compares fractions
 * exactly through ZoomFactor's operator<, so a zoom that lies between rungs goes to the nearest
 * rung in the chosen direction. ZoomToFit computes the exact ratio from the tighter side, keeps it
 * as it is when shrinking, and rounds it down to a rung when enlarging.
 */
#include "picture/view/zoomladder.h"

#include <array>
#include <numeric>

namespace {

constexpr std::array<ZoomFactor, 17> kLadder{{{1, 32},
                                              {1, 16},
                                              {1, 8},
                                              {1, 4},
                                              {1, 3},
                                              {1, 2},
                                              {2, 3},
                                              {1, 1},
                                              {2, 1},
                                              {3, 1},
                                              {4, 1},
                                              {6, 1},
                                              {8, 1},
                                              {12, 1},
                                              {16, 1},
                                              {24, 1},
                                              {32, 1}}};

ZoomFactor Reduced(qint64 num, qint64 den)
{
    const qint64 common = std::gcd(num, den);
    return ZoomFactor{int(num / common), int(den / common)};
}

} // namespace

ZoomFactor ZoomStepIn(ZoomFactor current)
{
    // This returns the first rung strictly above current: 5/4 and 1/1 both give 2/1, and from 32
    // it stays at 32.
    for (const ZoomFactor rung : kLadder)
        if (current < rung)
            return rung;
    return kLargestZoom;
}

ZoomFactor ZoomStepOut(ZoomFactor current)
{
    for (auto rung = kLadder.rbegin(); rung != kLadder.rend(); ++rung)
        if (*rung < current)
            return *rung;
    return kSmallestZoom;
}

ZoomFactor ZoomToFit(QSize picture, QSize box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    // The tighter of width and height decides: box.w / picture.w against box.h / picture.h.
    const bool widthDecides =
        qint64(box.width()) * picture.height() <= qint64(box.height()) * picture.width();
    const ZoomFactor exact = widthDecides ? Reduced(box.width(), picture.width())
                                          : Reduced(box.height(), picture.height());
    if (exact < kSmallestZoom)
        return kSmallestZoom;
    // Below 1, the exact fraction is kept, for example 1/2 or 3/7.
    if (exact < ZoomFactor{})
        return exact;
    ZoomFactor fitting{};
    // Enlarging gives the last rung not above exact: 5/2 gives 2/1, and exactly 1 gives 1/1.
    for (const ZoomFactor rung : kLadder)
        if (!(exact < rung))
            fitting = rung;
    return fitting;
}

QString ZoomPercentText(ZoomFactor zoom)
{
    const double percent = zoom.value() * 100.0;
    // Below 10 %, one decimal is shown with a comma: 1/32 is 3.125 %, which shows as "3,1 %".
    if (percent < 10.0)
        return QStringLiteral("%1 %").arg(
            QString::number(percent, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')));
    // Otherwise the value is rounded to a whole percent: 2/3 is 66.67 %, which shows as "67 %".
    return QStringLiteral("%1 %").arg(qRound(percent));
}
