#include "platform/scrollbox.h"

#include <QScrollBar>
#include <QWheelEvent>

TScrollBox::TScrollBox(QWidget *parent) : QScrollArea(parent)
{
    // Left alone, a scroll bar turns the wheel into its own steps of several lines, and the
    // bottom one scrolls sideways; over the bars the wheel means what it means elsewhere.
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
}

void TScrollBox::wheelEvent(QWheelEvent *event)
{
    constexpr int Step = 120;
    pendingAngle_ += event->angleDelta().y();
    while (pendingAngle_ <= -Step) {
        pendingAngle_ += Step;
        emit MouseWheelDown();
    }
    while (pendingAngle_ >= Step) {
        pendingAngle_ -= Step;
        emit MouseWheelUp();
    }
    // Left unhandled: the window above does nothing with it either.
    event->ignore();
}

bool TScrollBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel &&
        (watched == verticalScrollBar() || watched == horizontalScrollBar())) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}
