#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>

class ColourHistogram;

// Finds the colours that best stand for a picture: clusters of its colours in DIN99o (CIELAB
// reshaped so that distances follow CIEDE2000), each
// colour the mean of its cluster, rounded to sRGB bytes. Colours the user already has are
// fixed centres, so the new ones cover what they do not. The result depends only on the
// pixels and the fixed colours: seeding uses a fixed seed, and all sums run in one order.
class PaletteExtractor {
public:
    // Up to `count` new colours, all different from each other and from `fixed`, the most
    // frequent first; fewer when the picture has fewer colours to give.
    static QList<QRgb> Extract(const QImage &picture, QRect area, const QList<QRgb> &fixed,
                               int count);
    static QList<QRgb> Extract(const ColourHistogram &histogram, const QList<QRgb> &fixed,
                               int count);
};
