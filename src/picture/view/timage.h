#pragma once

#include "picture/sample/areasampler.h"
#include "picture/view/mippyramid.h"
#include "picture/view/viewtransform.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

class QMouseEvent;
class QPaintEvent;

// Shows the loaded picture, unscaled until it is zoomed. Mouse positions are reported in
// picture coordinates at every zoom: the pixel whose square lies under the hot spot.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    void setPicture(QImage image);
    const QImage &picture() const { return picture_; }
    QRgb pixel(int x, int y);
    // What a pick at (x, y) takes: the pixel, or the sampler's colour of the area about it.
    QRgb sampledPixel(int x, int y);
    const AreaSampler &sampler() const { return sampler_; }
    // Above 1 x 1 the area about the pointer is outlined.
    void setSampler(const AreaSampler &sampler);

    // setPicture starts every picture at 100 %.
    void setZoom(ZoomFactor zoom);
    ZoomFactor zoom() const { return view_.zoom(); }
    const MipPyramid &pyramid() const { return pyramid_; }
    // After the view has moved under a still pointer, reports the pixel now under it.
    void repeatPointerMove();

    QSize sizeHint() const override;

    // A picture still loading, shown in place of the current one as far as its first
    // `rows` rows go. picture() stays the current one until setPicture takes the loaded
    // picture or DropFirstRows brings the current one back. A press on a row that is not
    // yet final waits until it is, so it picks the pixel the picture ends with; moves over
    // such rows report nothing.
    void ShowFirstRows(QImage picture);
    void SetFinalRows(int rows);
    void DropFirstRows();
    bool ShowsFirstRows() const { return !firstRows_.isNull(); }
    int FinalRows() const { return finalRows_; }

signals:
    void mouseMoved(int x, int y);
    void mousePressed(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPoint picturePoint(QPointF viewPoint) const;
    bool isShownAt(QPointF at) const;
    void paintPicture(const QRect &rect);
    void paintOutline();
    QRect outlineDeviceRect() const; // the sampled area, empty when no outline shows
    QRegion outlineRegion() const;
    void moveOutline(std::optional<QPoint> pixel);

    const QImage &Shown() const { return firstRows_.isNull() ? picture_ : firstRows_; }
    bool IsFinal(QPoint pixel) const;
    void PressWhenFinal(QPoint pixel);

    QImage picture_;
    QImage firstRows_;
    int finalRows_ = 0;
    std::vector<QPoint> pressesWaiting_;
    ViewTransform heldView_; // of picture_, while firstRows_ shows
    QSize heldSize_;
    QPointF lastPointer_; // global, as the last move reported it
    ViewTransform view_;
    MipPyramid pyramid_;
    AreaSampler sampler_;
    std::optional<QPoint> outlineAt_; // the picture pixel under the pointer
};
