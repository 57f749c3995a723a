/*
 * Paints a zoomed picture into the damaged part of a widget, and finds where picture pixels start
 * in device pixels. At 100 % or more, PaintEnlarged builds a device-resolution image in which each
 * device pixel copies the picture pixel that pixelIndex gives for its top-left corner. Below 100
 * %, PaintShrunk draws the pyramid level chosen for the zoom, scaled with smoothing.
 * FirstDevicePixelOf applies the same pixelIndex rule in reverse, so outlines line up with painted
 * pixels.
 */
#include "picture/view/zoomedpainter.h"

#include "picture/view/mippyramid.h"
#include "picture/view/viewtransform.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The picture pixel shown by each device pixel from `first` on; a device pixel shows the
// pixel under its top-left corner, which is where the pointer's hot spot reports it.
std::vector<int> PixelIndices(const ViewTransform &view, int first, int count, qreal ratio,
                              int pictureLength)
{
    // A zero or negative count gives an empty vector, which makes PaintEnlarged return early.
    std::vector<int> indices(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        indices[size_t(i)] = std::clamp(view.pixelIndex((first + i) / ratio), 0, pictureLength - 1);
    return indices;
}

void PaintEnlarged(QPainter &painter, const QRect &area, const QImage &picture,
                   const ViewTransform &view, qreal ratio)
{
    // The area is in logical coordinates; these bounds cover every device pixel it touches, with
    // right and bottom exclusive. For example, area.left() 3 at ratio 1.5 gives device column 4.
    const int left = int(std::floor(area.left() * ratio));
    const int top = int(std::floor(area.top() * ratio));
    const int right = int(std::ceil((area.right() + 1) * ratio));
    const int bottom = int(std::ceil((area.bottom() + 1) * ratio));
    const std::vector<int> columns = PixelIndices(view, left, right - left, ratio, picture.width());
    const std::vector<int> rows = PixelIndices(view, top, bottom - top, ratio, picture.height());
    if (columns.empty() || rows.empty())
        return;

    // Only the few picture pixels on show are converted.
    const QRect source(QPoint(columns.front(), rows.front()), QPoint(columns.back(), rows.back()));
    const QImage::Format format =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    // The indices never decrease, so the source rectangle spans every pixel they name.
    const QImage part = picture.copy(source).convertToFormat(format);
    QImage device(int(columns.size()), int(rows.size()), format);
    for (size_t y = 0; y < rows.size(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(device.scanLine(int(y)));
        // Device rows that show the same picture row are copied whole instead of being rebuilt.
        if (y > 0 && rows[y] == rows[y - 1]) {
            memcpy(out, device.constScanLine(int(y - 1)), size_t(device.bytesPerLine()));
            continue;
        }
        const auto *in = reinterpret_cast<const QRgb *>(part.constScanLine(rows[y] - source.top()));
        for (size_t x = 0; x < columns.size(); ++x)
            out[x] = in[columns[x] - source.left()];
    }
    // With the ratio set, each pixel of the image falls on exactly one device pixel.
    device.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(left / ratio, top / ratio), device);
}

void PaintShrunk(QPainter &painter, const QRect &area, const QImage &picture,
                 const MipPyramid &pyramid, const ViewTransform &view, qreal ratio)
{
    const MipPyramid::Level level = pyramid.levelFor(picture, view.zoom().value() * ratio);
    // The level is already 2^level times smaller. For example, zoom 1/8 with level 2 is drawn at
    // scale 0.125 * 4 = 0.5.
    const double scale = view.zoom().value() * (1 << level.level);
    // The save and restore keep the clip and the scale from leaking into later drawing with the
    // same painter.
    painter.save();
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.scale(scale, scale);
    painter.drawImage(QPointF(0, 0), *level.image);
    painter.restore();
}

} // namespace

void PaintZoomedPicture(QPainter &painter, const QRect &damaged, const QImage &picture,
                        const MipPyramid &pyramid, const ViewTransform &view,
                        qreal devicePixelRatio)
{
    const QRect area = damaged & QRect(QPoint(0, 0), view.viewSize(picture.size()));
    if (area.isEmpty() || picture.isNull())
        return;
    // Exactly 100 % is also drawn by PaintEnlarged.
    if (view.zoom() < ZoomFactor{})
        PaintShrunk(painter, area, picture, pyramid, view, devicePixelRatio);
    else
        PaintEnlarged(painter, area, picture, view, devicePixelRatio);
}

int FirstDevicePixelOf(const ViewTransform &view, int index, qreal devicePixelRatio)
{
    const ZoomFactor zoom = view.zoom();
    // Example: index 3, zoom 2/1, ratio 1.5 estimates 9. Device 8 maps to pixel 2 and device 9
    // maps to pixel 3, so 9 stands.
    int device = int(std::ceil(double(index) * zoom.num * devicePixelRatio / zoom.den));
    // The estimate may be one off where the division rounds; the painter's own rule decides.
    while (view.pixelIndex((device - 1) / devicePixelRatio) >= index)
        --device;
    while (view.pixelIndex(device / devicePixelRatio) < index)
        ++device;
    return device;
}
