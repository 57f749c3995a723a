#include "platform/tshape.h"

#include <QMouseEvent>
#include <QPainter>

TShape::TShape(QWidget *parent) : QWidget(parent)
{
    // The shape paints every pixel of its bounds itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TShape::SetPenStyle(TPenStyle style, int width)
{
    pen_.Style = style;
    pen_.Width = width;
    update();
}

void TShape::SetPenColor(TColor color)
{
    pen_.Color = color;
    update();
}

void TShape::SetBrushColor(TColor color)
{
    if (brush_ == color)
        return;
    brush_ = color;
    update();
    emit LookChanged();
}

bool TShape::event(QEvent *event)
{
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        emit LookChanged();
    return QWidget::event(event);
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect bounds = rect();
    painter.fillRect(bounds, ToQColor(brush_));
    if (pen_.Style == psClear || pen_.Width <= 0)
        return;

    const QColor penColor = ToQColor(pen_.Color);
    const int w = std::min({pen_.Width, width(), height()});
    if (pen_.Style == psSolid) {
        // Four strips rather than a stroked path, so that the ring is pixel-exact at any width.
        painter.fillRect(QRect(0, 0, width(), w), penColor);
        painter.fillRect(QRect(0, height() - w, width(), w), penColor);
        painter.fillRect(QRect(0, 0, w, height()), penColor);
        painter.fillRect(QRect(width() - w, 0, w, height()), penColor);
        return;
    }
    // Dotted: every other pixel along the edges, starting at the top-left corner.
    painter.setPen(penColor);
    for (int x = 0; x < width(); x += 2) {
        painter.drawPoint(x, 0);
        painter.drawPoint(x, height() - 1);
    }
    for (int y = 0; y < height(); y += 2) {
        painter.drawPoint(0, y);
        painter.drawPoint(width() - 1, y);
    }
}

void TShape::mousePressEvent(QMouseEvent *event)
{
    // The press stops here even when nobody listens, so an empty slot's cover keeps
    // presses away from the slot beneath it.
    emit MouseDown(this);
    event->accept();
}
