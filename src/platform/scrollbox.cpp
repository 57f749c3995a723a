#include "platform/scrollbox.h"

#include <QWheelEvent>

TScrollBox::TScrollBox(QWidget *parent) : QScrollArea(parent)
{}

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
