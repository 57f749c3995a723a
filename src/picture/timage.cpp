#include "picture/timage.h"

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

QPoint PicturePoint(const QMouseEvent *event)
{
    const QPointF pos = event->position();
    return QPoint(int(std::floor(pos.x())), int(std::floor(pos.y())));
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

QSize TImage::sizeHint() const
{
    return picture_.isNull() ? QWidget::sizeHint() : picture_.size();
}

void TImage::paintEvent(QPaintEvent *event)
{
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

void TImage::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = PicturePoint(event);
    // While a button is held every move comes here, also over the toolbar, the board or
    // outside the window; only a point where the picture can be seen is over it.
    if (!visibleRegion().contains(p))
        return;
    emit mouseMoved(p.x(), p.y());
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = PicturePoint(event);
    emit mousePressed(p.x(), p.y());
}
