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

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int pendingAngle_ = 0;
};
