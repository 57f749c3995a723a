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
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (modifiers != pendingModifiers_) {
        pendingModifiers_ = modifiers;
        pendingAngle_ = 0;
    }
    if (modifiers != Qt::NoModifier) {
        ModifiedWheel(event, modifiers);
        return;
    }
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

void TScrollBox::ModifiedWheel(QWheelEvent *event, Qt::KeyboardModifiers modifiers)
{
    constexpr int Step = 120;
    // Some platforms turn Shift+wheel into a sideways wheel by themselves.
    const QPoint delta = event->angleDelta();
    pendingAngle_ += delta.y() != 0 ? delta.y() : delta.x();
    const int steps = pendingAngle_ / Step;
    pendingAngle_ -= steps * Step;
    if (steps != 0) {
        // Mapped from the screen, so also right for a wheel over the scroll bars.
        const QPointF at = viewport()->mapFromGlobal(event->globalPosition());
        if (modifiers & Qt::ControlModifier)
            emit MouseWheelZoom(steps, at);
        else
            emit MouseWheelSideways(-steps);
    }
    event->accept();
}
