#pragma once

#include <QImage>
#include <QWidget>

class QMouseEvent;
class QPaintEvent;

// Shows the loaded picture unscaled. One widget pixel (logical, so also on HiDPI screens)
// is one picture pixel, which keeps mouse positions exact picture coordinates.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    void setPicture(QImage image);
    const QImage &picture() const { return picture_; }
    QRgb pixel(int x, int y);

    QSize sizeHint() const override;

signals:
    void mouseMoved(int x, int y);
    void mousePressed(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage picture_;
};
