#pragma once

#include <QScrollArea>

// A scrolling box whose wheel is left to its handlers: each full wheel step (120 units,
// high-resolution wheels add up to it) is reported once, and the box does not also
// scroll by itself.
class TScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TScrollBox(QWidget *parent = nullptr);

signals:
    void MouseWheelDown();
    void MouseWheelUp();
    // With Ctrl held: steps > 0 away from the user; at is in viewport coordinates.
    void MouseWheelZoom(int steps, QPointF at);
    // With Shift held: steps > 0 toward the user, which moves the view right.
    void MouseWheelSideways(int steps);

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ModifiedWheel(QWheelEvent *event, Qt::KeyboardModifiers modifiers);

    int pendingAngle_ = 0;
    Qt::KeyboardModifiers pendingModifiers_; // a new modifier starts a fresh count
};
