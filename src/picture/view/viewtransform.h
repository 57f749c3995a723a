#pragma once

#include "picture/view/zoomladder.h"

#include <QPoint>
#include <QRect>

#include <cmath>

// Where picture pixels lie on the zoomed view. Picture pixel (x, y) covers the view's
// square [x, x + 1) * zoom; a view point belongs to the pixel whose square holds it. Painting
// and picking both go through pixelIndex, so what shows under the pointer's hot spot is the
// pixel a press takes, at every zoom and every device-pixel ratio.
class ViewTransform {
public:
    ViewTransform() = default;
    explicit ViewTransform(ZoomFactor zoom) : zoom_(zoom) {}

    ZoomFactor zoom() const { return zoom_; }

    // The picture pixel column (or row) a view coordinate falls on; not clamped.
    int pixelIndex(double viewCoordinate) const
    {
        return int(std::floor(viewCoordinate * zoom_.den / zoom_.num));
    }
    QPoint pixelAt(QPointF viewPoint) const
    {
        return QPoint(pixelIndex(viewPoint.x()), pixelIndex(viewPoint.y()));
    }

    QPointF toPicture(QPointF viewPoint) const { return viewPoint * zoom_.den / zoom_.num; }
    QPointF toView(QPointF picturePoint) const { return picturePoint * zoom_.num / zoom_.den; }

    // Rounded up, so that a partly covered last pixel still shows.
    QSize viewSize(QSize picture) const
    {
        auto scaled = [this](int length) {
            return int((qint64(length) * zoom_.num + zoom_.den - 1) / zoom_.den);
        };
        return QSize(scaled(picture.width()), scaled(picture.height()));
    }

private:
    ZoomFactor zoom_;
};
