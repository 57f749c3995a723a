#pragma once

#include "picture/view/zoomladder.h"

#include <QObject>
#include <QPointF>
#include <optional>

class QScrollArea;
class TImage;
class ZoomLabel;

// Zoom and sideways scrolling of the picture box. Zooming keeps the picture point under
// an anchor (the pointer, or the box's centre) where it is, and shows the new factor.
class PictureNavigator : public QObject {
    Q_OBJECT
public:
    static constexpr int kScrollStep = 15; // pixels per wheel step, as the vertical wheel

    PictureNavigator(QScrollArea *box, TImage *image, QObject *parent = nullptr);

    // steps > 0 enlarge; at is in the box's viewport coordinates.
    void zoomAt(int steps, QPointF at);
    void zoomIn();
    void zoomOut();
    void fitToBox();
    void showActualSize();
    // steps > 0 move the view to the right.
    void scrollSideways(int steps);

    // Ctrl+Plus, Ctrl+Minus, Ctrl+0, Ctrl+1. Returns whether the key was one of them.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    ZoomLabel *label() const { return label_; }
    // The picture pixels that can be seen in the box, partly covered ones included.
    QRect visiblePictureRect() const;

private:
    void setZoom(ZoomFactor zoom, QPointF anchor);
    QPointF boxCentre() const;

    // Where the last zoom about an anchor left the view, and the picture point it was meant
    // to keep there. The scroll range may have held the view back (a picture still smaller
    // than the box one way); the next step about the same anchor, with nothing moved in
    // between, aims at that point again instead of at whatever slid under the anchor.
    struct Anchor {
        QPointF at;
        QPointF picturePoint;
        ZoomFactor zoom;
        QPoint imagePos;
        qint64 picture = 0;
    };
    std::optional<Anchor> anchor_;

    QScrollArea *box_;
    TImage *image_;
    ZoomLabel *label_;
};
