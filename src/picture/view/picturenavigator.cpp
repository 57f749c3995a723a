#include "picture/view/picturenavigator.h"

#include "picture/view/timage.h"
#include "picture/view/viewtransform.h"
#include "picture/view/zoomlabel.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

PictureNavigator::PictureNavigator(QScrollArea *box, TImage *image, QObject *parent)
    : QObject(parent), box_(box), image_(image), label_(new ZoomLabel(box->viewport()))
{}

void PictureNavigator::zoomAt(int steps, QPointF at)
{
    ZoomFactor zoom = image_->zoom();
    for (; steps > 0; --steps)
        zoom = ZoomStepIn(zoom);
    for (; steps < 0; ++steps)
        zoom = ZoomStepOut(zoom);
    setZoom(zoom, at);
}

void PictureNavigator::zoomIn()
{
    zoomAt(1, boxCentre());
}

void PictureNavigator::zoomOut()
{
    zoomAt(-1, boxCentre());
}

void PictureNavigator::fitToBox()
{
    // Measured without scroll bars: once it fits, they go.
    setZoom(ZoomToFit(image_->picture().size(), box_->maximumViewportSize()), boxCentre());
    anchor_.reset();
}

void PictureNavigator::showActualSize()
{
    setZoom(ZoomFactor{}, boxCentre());
    anchor_.reset();
}

QRect PictureNavigator::visiblePictureRect() const
{
    const QRect shown =
        QRect(image_->mapFrom(box_->viewport(), QPoint(0, 0)), box_->viewport()->size())
            .intersected(image_->rect());
    if (shown.isEmpty())
        return {};
    const ZoomFactor zoom = image_->zoom();
    // From the pixel under the first view point to the last one any view point touches.
    auto first = [&](int view) { return int(qint64(view) * zoom.den / zoom.num); };
    auto end = [&](int view) { return int((qint64(view) * zoom.den + zoom.num - 1) / zoom.num); };
    const QPoint topLeft(first(shown.left()), first(shown.top()));
    const QPoint bottomRight(end(shown.left() + shown.width()) - 1,
                             end(shown.top() + shown.height()) - 1);
    return QRect(topLeft, bottomRight).intersected(image_->picture().rect());
}

void PictureNavigator::scrollSideways(int steps)
{
    QScrollBar *bar = box_->horizontalScrollBar();
    bar->setValue(bar->value() + steps * kScrollStep);
}

bool PictureNavigator::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ControlModifier) || (modifiers & Qt::AltModifier))
        return false;
    switch (key) {
    case Qt::Key_Plus:
        zoomIn();
        return true;
    case Qt::Key_Equal:
        // Ctrl+= is the unshifted plus key on many layouts; shifted it is another key.
        if (modifiers & Qt::ShiftModifier)
            return false;
        zoomIn();
        return true;
    case Qt::Key_Minus:
        zoomOut();
        return true;
    case Qt::Key_0:
        fitToBox();
        return true;
    case Qt::Key_1:
        showActualSize();
        return true;
    default:
        return false;
    }
}

void PictureNavigator::setZoom(ZoomFactor zoom, QPointF anchor)
{
    // A picture still loading stays at 100 % until it is all there.
    if (image_->picture().isNull() || image_->ShowsFirstRows())
        return;
    QPointF picturePoint = ViewTransform(image_->zoom()).toPicture(anchor - QPointF(image_->pos()));
    const ZoomFactor before = image_->zoom();
    if (anchor_ && anchor_->at == anchor && anchor_->imagePos == image_->pos() &&
        anchor_->zoom == before && anchor_->picture == image_->picture().cacheKey())
        picturePoint = anchor_->picturePoint;
    image_->setZoom(zoom);
    // The box shows or hides its scroll bars in a queued call; done now, the ranges below
    // already allow for them.
    QCoreApplication::sendPostedEvents(box_, QEvent::MetaCall);
    const QPointF viewPoint = ViewTransform(zoom).toView(picturePoint);
    box_->horizontalScrollBar()->setValue(qRound(viewPoint.x() - anchor.x()));
    box_->verticalScrollBar()->setValue(qRound(viewPoint.y() - anchor.y()));
    anchor_ = Anchor{anchor, picturePoint, zoom, image_->pos(), image_->picture().cacheKey()};
    // The preview follows the pixel that is under the pointer now.
    image_->repeatPointerMove();
    label_->ShowText(ZoomPercentText(zoom));
}

QPointF PictureNavigator::boxCentre() const
{
    return QRectF(box_->viewport()->rect()).center();
}
