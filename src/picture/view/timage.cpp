#include "picture/view/timage.h"

#include "picture/view/zoomedpainter.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Formats the raster painter copies straight through; anything else is converted, and
// only for the damaged rectangle, because a pointer move repaints a few pixels of what
// may be a 24-megapixel picture.
bool PaintsDirectly(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

// Any other format is converted first, a strip of rows at a time: converting the whole box
// of a large window at once would copy and allocate megabytes on every paint.
void PaintConverted(QPainter &painter, const QImage &shown, const QRect &damaged)
{
    constexpr int kStripRows = 64;
    const QImage::Format target =
        shown.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (shown.depth() < 8) {
        // Rows of less than a byte a pixel cannot be cut at any column.
        painter.drawImage(damaged.topLeft(), shown.copy(damaged).convertToFormat(target));
        return;
    }
    const qsizetype offset = qsizetype(damaged.left()) * (shown.depth() / 8);
    for (int top = damaged.top(); top <= damaged.bottom(); top += kStripRows) {
        const int rows = std::min(kStripRows, damaged.bottom() + 1 - top);
        QImage strip(shown.constScanLine(top) + offset, damaged.width(), rows, shown.bytesPerLine(),
                     shown.format());
        if (shown.colorCount() > 0)
            strip.setColorTable(shown.colorTable());
        painter.drawImage(QPoint(damaged.left(), top), strip.convertToFormat(target));
    }
}

// The outline is a dark ring round the area and a light one round that, so it shows on any
// colour; each ring is one logical pixel wide and lies on whole device pixels, so it stays
// crisp at every device-pixel ratio.
int RingWidth(qreal ratio)
{
    return std::max(1, qRound(ratio));
}

// The four bars between `outer` and `inner` (device pixels), in logical coordinates.
std::array<QRectF, 4> Bars(const QRect &outer, const QRect &inner, qreal ratio)
{
    const auto logical = [ratio](int left, int top, int right, int bottom) {
        return QRectF(left / ratio, top / ratio, (right - left) / ratio, (bottom - top) / ratio);
    };
    const int l = outer.left(), t = outer.top(), r = outer.right() + 1, b = outer.bottom() + 1;
    const int il = inner.left(), it = inner.top(), ir = inner.right() + 1, ib = inner.bottom() + 1;
    return {logical(l, t, r, it), logical(l, ib, r, b), logical(l, it, il, ib),
            logical(ir, it, r, ib)};
}

} // namespace

TImage::TImage(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void TImage::setPicture(QImage image)
{
    // Presses that waited for rows of this picture take them now, after whoever set it
    // has finished with it.
    std::vector<QPoint> presses = std::exchange(pressesWaiting_, {});
    firstRows_ = QImage();
    if (!presses.empty())
        QMetaObject::invokeMethod(
            this,
            [this, presses] {
                for (const QPoint &p : presses)
                    emit mousePressed(p.x(), p.y());
            },
            Qt::QueuedConnection);
    picture_ = std::move(image);
    if (picture_.devicePixelRatio() != 1.0)
        picture_.setDevicePixelRatio(1.0);
    view_ = ViewTransform();
    outlineAt_.reset();
    pyramid_.buildInBackground(picture_);
    resize(picture_.size());
    updateGeometry();
    update();
}

QRgb TImage::pixel(int x, int y)
{
    if (Shown().isNull()) {
        // A press before any load reads from a blank white page of the widget's size.
        picture_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        picture_.fill(Qt::white);
        update();
    }
    const QImage &shown = Shown();
    x = std::clamp(x, 0, shown.width() - 1);
    y = std::clamp(y, 0, shown.height() - 1);
    return shown.pixel(x, y);
}

QRgb TImage::sampledPixel(int x, int y)
{
    const QRgb single = pixel(x, y); // also lays the blank page before any picture
    if (sampler_.IsSinglePixel())
        return single;
    const QImage &shown = Shown();
    return sampler_.Sample(
        shown, QPoint(std::clamp(x, 0, shown.width() - 1), std::clamp(y, 0, shown.height() - 1)));
}

void TImage::setSampler(const AreaSampler &sampler)
{
    update(outlineRegion());
    sampler_ = sampler;
    update(outlineRegion());
}

void TImage::setZoom(ZoomFactor zoom)
{
    // A picture still loading has no steps built for other zooms yet.
    if (picture_.isNull() || !firstRows_.isNull())
        return;
    view_ = ViewTransform(zoom);
    resize(view_.viewSize(picture_.size()));
    updateGeometry();
    update();
}

QPoint TImage::picturePoint(QPointF viewPoint) const
{
    const QPoint p = view_.pixelAt(viewPoint);
    const QImage &shown = Shown();
    // The last pixel's square may be cut short by the widget's edge; inside the widget
    // every point belongs to a picture pixel.
    if (shown.isNull() || !QRectF(rect()).contains(viewPoint))
        return p;
    return QPoint(std::min(p.x(), shown.width() - 1), std::min(p.y(), shown.height() - 1));
}

QSize TImage::sizeHint() const
{
    return Shown().isNull() ? QWidget::sizeHint() : view_.viewSize(Shown().size());
}

void TImage::ShowFirstRows(QImage picture)
{
    if (picture.isNull())
        return;
    if (firstRows_.isNull()) {
        heldView_ = view_;
        heldSize_ = size();
    }
    pressesWaiting_.clear();
    firstRows_ = std::move(picture);
    finalRows_ = 0;
    view_ = ViewTransform();
    outlineAt_.reset();
    resize(firstRows_.size());
    updateGeometry();
    update();
}

void TImage::SetFinalRows(int rows)
{
    if (firstRows_.isNull())
        return;
    const int before = finalRows_;
    finalRows_ = std::clamp(rows, finalRows_, firstRows_.height());
    if (finalRows_ == before)
        return;
    update(QRect(0, before, firstRows_.width(), finalRows_ - before));
    // In the order they came: a later press never overtakes one still waiting.
    while (!pressesWaiting_.empty() && IsFinal(pressesWaiting_.front())) {
        const QPoint p = pressesWaiting_.front();
        pressesWaiting_.erase(pressesWaiting_.begin());
        emit mousePressed(p.x(), p.y());
        if (firstRows_.isNull())
            return; // the press led to something that ended the load
    }
}

void TImage::DropFirstRows()
{
    if (firstRows_.isNull())
        return;
    firstRows_ = QImage();
    pressesWaiting_.clear();
    view_ = heldView_;
    outlineAt_.reset();
    resize(heldSize_);
    updateGeometry();
    update();
}

bool TImage::IsFinal(QPoint pixel) const
{
    return sampler_.Area(pixel, firstRows_.rect()).bottom() < finalRows_;
}

void TImage::PressWhenFinal(QPoint pixel)
{
    if (pressesWaiting_.empty() && IsFinal(pixel))
        emit mousePressed(pixel.x(), pixel.y());
    else
        pressesWaiting_.push_back(pixel);
}

void TImage::paintEvent(QPaintEvent *event)
{
    // A moved outline damages two thin rings far apart; their bounding rectangle may be
    // most of the view.
    for (const QRect &damaged : event->region())
        paintPicture(damaged);
    paintOutline();
}

void TImage::paintPicture(const QRect &rect)
{
    if (!view_.zoom().isOne()) {
        QPainter painter(this);
        PaintZoomedPicture(painter, rect, picture_, pyramid_, view_, devicePixelRatioF());
        return;
    }
    const QImage &shown = Shown();
    // Of a picture still loading only the final rows show; below them the box's own colour.
    const QRect ready = firstRows_.isNull() ? shown.rect() : QRect(0, 0, shown.width(), finalRows_);
    const QRect damaged = rect & ready;
    if (damaged.isEmpty())
        return;
    QPainter painter(this);
    if (PaintsDirectly(shown.format())) {
        painter.drawImage(damaged.topLeft(), shown, damaged);
        return;
    }
    PaintConverted(painter, shown, damaged);
}

QRect TImage::outlineDeviceRect() const
{
    if (!outlineAt_ || sampler_.IsSinglePixel() || Shown().isNull())
        return {};
    const QRect area = sampler_.Area(*outlineAt_, Shown().rect());
    if (area.isEmpty())
        return {};
    const qreal ratio = devicePixelRatioF();
    const QPoint first(FirstDevicePixelOf(view_, area.left(), ratio),
                       FirstDevicePixelOf(view_, area.top(), ratio));
    const QPoint end(FirstDevicePixelOf(view_, area.right() + 1, ratio),
                     FirstDevicePixelOf(view_, area.bottom() + 1, ratio));
    return QRect(first, end - QPoint(1, 1));
}

void TImage::paintOutline()
{
    const QRect area = outlineDeviceRect();
    if (area.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const int w = RingWidth(ratio);
    const QRect dark = area.adjusted(-w, -w, w, w);
    const QRect light = dark.adjusted(-w, -w, w, w);
    QPainter painter(this);
    for (const QRectF &bar : Bars(dark, area, ratio))
        painter.fillRect(bar, Qt::black);
    for (const QRectF &bar : Bars(light, dark, ratio))
        painter.fillRect(bar, Qt::white);
}

QRegion TImage::outlineRegion() const
{
    const QRect area = outlineDeviceRect();
    if (area.isEmpty())
        return {};
    const qreal ratio = devicePixelRatioF();
    const int w = RingWidth(ratio);
    QRegion region;
    for (const QRectF &bar : Bars(area.adjusted(-2 * w, -2 * w, 2 * w, 2 * w), area, ratio))
        region += bar.toAlignedRect();
    return region;
}

void TImage::moveOutline(std::optional<QPoint> pixel)
{
    if (pixel == outlineAt_)
        return;
    // Only the rings are repainted: on a large zoom the area may fill the whole view.
    update(outlineRegion());
    outlineAt_ = pixel;
    update(outlineRegion());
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
    moveOutline(p);
    if (firstRows_.isNull() || IsFinal(p))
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
    moveOutline(p);
    if (firstRows_.isNull() || IsFinal(p))
        emit mouseMoved(p.x(), p.y());
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = picturePoint(event->position());
    if (firstRows_.isNull())
        emit mousePressed(p.x(), p.y());
    else
        PressWhenFinal(p);
}

void TImage::leaveEvent(QEvent *event)
{
    moveOutline(std::nullopt);
    QWidget::leaveEvent(event);
}
