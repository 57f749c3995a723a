#include "picture/view/timage.h"

#include "picture/view/zoomedpainter.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Formats the raster painter copies straight through; anything else is converted, and
// only for the damaged rectangle, because a pointer move repaints a few pixels of what
// may be a 24-megapixel picture.
bool PaintsDirectly(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

TImage::TImage(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void TImage::setPicture(QImage image)
{
    picture_ = std::move(image);
    if (picture_.devicePixelRatio() != 1.0)
        picture_.setDevicePixelRatio(1.0);
    view_ = ViewTransform();
    pyramid_.buildInBackground(picture_);
    resize(picture_.size());
    updateGeometry();
    update();
}

QRgb TImage::pixel(int x, int y)
{
    if (picture_.isNull()) {
        // A press before any load reads from a blank white page of the widget's size.
        picture_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        picture_.fill(Qt::white);
        update();
    }
    x = std::clamp(x, 0, picture_.width() - 1);
    y = std::clamp(y, 0, picture_.height() - 1);
    return picture_.pixel(x, y);
}

void TImage::setZoom(ZoomFactor zoom)
{
    if (picture_.isNull())
        return;
    view_ = ViewTransform(zoom);
    resize(view_.viewSize(picture_.size()));
    updateGeometry();
    update();
}

QPoint TImage::picturePoint(QPointF viewPoint) const
{
    const QPoint p = view_.pixelAt(viewPoint);
    // The last pixel's square may be cut short by the widget's edge; inside the widget
    // every point belongs to a picture pixel.
    if (picture_.isNull() || !QRectF(rect()).contains(viewPoint))
        return p;
    return QPoint(std::min(p.x(), picture_.width() - 1), std::min(p.y(), picture_.height() - 1));
}

QSize TImage::sizeHint() const
{
    return picture_.isNull() ? QWidget::sizeHint() : view_.viewSize(picture_.size());
}

void TImage::paintEvent(QPaintEvent *event)
{
    if (!view_.zoom().isOne()) {
        QPainter painter(this);
        PaintZoomedPicture(painter, event->rect(), picture_, pyramid_, view_, devicePixelRatioF());
        return;
    }
    const QRect damaged = event->rect() & picture_.rect();
    if (damaged.isEmpty())
        return;
    QPainter painter(this);
    if (PaintsDirectly(picture_.format())) {
        painter.drawImage(damaged.topLeft(), picture_, damaged);
        return;
    }
    const QImage part = picture_.copy(damaged).convertToFormat(
        picture_.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    painter.drawImage(damaged.topLeft(), part);
}

bool TImage::isShownAt(QPointF at) const
{
    return visibleRegion().contains(QPoint(int(std::floor(at.x())), int(std::floor(at.y()))));
}

void TImage::repeatPointerMove()
{
    if (!underMouse())
        return;
    const QPointF at = mapFromGlobal(lastPointer_);
    if (!isShownAt(at))
        return;
    const QPoint p = picturePoint(at);
    emit mouseMoved(p.x(), p.y());
}

void TImage::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    // While a button is held every move comes here, also over the toolbar, the board or
    // outside the window; only a point where the picture can be seen is over it. Without
    // a button, moves arrive only where the picture is seen, so the common move skips the
    // region walk.
    if (event->buttons() != Qt::NoButton && !isShownAt(at))
        return;
    lastPointer_ = event->globalPosition();
    const QPoint p = picturePoint(at);
    emit mouseMoved(p.x(), p.y());
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = picturePoint(event->position());
    emit mousePressed(p.x(), p.y());
}
