#pragma once

#include "platform/tcolor.h"

#include <QWidget>

enum TPenStyle { psSolid, psDot, psClear };

struct TPen {
    TPenStyle Style = psSolid;
    int Width = 1;
    TColor Color = clBlack;
};

// A rectangle control: paints exactly one rectangle over its bounds, filled with the
// brush colour and outlined inside its edges with the pen unless the pen is clear.
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget *parent = nullptr);

    const TPen &Pen() const { return pen_; }
    void SetPenStyle(TPenStyle style, int width);
    void SetPenColor(TColor color);

    TColor BrushColor() const { return brush_; }
    void SetBrushColor(TColor color);

signals:
    void MouseDown(TShape *sender);
    // The fill colour changed, or the shape was shown or hidden.
    void LookChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TPen pen_;
    TColor brush_ = clWhite;
};
