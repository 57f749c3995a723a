#pragma once

#include <QRect>

class MipPyramid;
class QImage;
class QPainter;
class ViewTransform;

// Paints the part `damaged` (view coordinates) of a zoomed picture. Enlarged, every device
// pixel shows exactly the picture pixel a press there would take, so pixels are crisp
// squares; shrunk, the view is smoothed from the nearest level of the pyramid.
void PaintZoomedPicture(QPainter &painter, const QRect &damaged, const QImage &picture,
                        const MipPyramid &pyramid, const ViewTransform &view,
                        qreal devicePixelRatio);

// The first device pixel, along one axis, that shows picture pixel `index` or a later one:
// the inverse of what the painter shows, so an outline drawn there hugs the pixels exactly.
int FirstDevicePixelOf(const ViewTransform &view, int index, qreal devicePixelRatio);
