#include "platform/anchors.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace {

struct Anchored {
    QPointer<QWidget> control;
    TAnchors anchors;
    double centreX; // fraction of the parent's width, used when neither side is anchored
    double centreY;
};

// One keeper per parent widget, a child of it, watching the parent's resize events.
// It works with size differences, so a control moved from code keeps its new place.
class AnchorKeeper : public QObject {
public:
    explicit AnchorKeeper(QWidget *parent) : QObject(parent), parent_(parent), size_(parent->size())
    {
        setObjectName(QStringLiteral("AnchorKeeper"));
        parent->installEventFilter(this);
    }

    static AnchorKeeper *Of(QWidget *parent)
    {
        return static_cast<AnchorKeeper *>(parent->findChild<QObject *>(
            QStringLiteral("AnchorKeeper"), Qt::FindDirectChildrenOnly));
    }

    void Add(QWidget *control, TAnchors anchors)
    {
        const QRect g = control->geometry();
        const double w = std::max(1, size_.width());
        const double h = std::max(1, size_.height());
        controls_.push_back(
            {control, anchors, (g.x() + g.width() / 2.0) / w, (g.y() + g.height() / 2.0) / h});
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent_ && event->type() == QEvent::Resize)
            Follow(parent_->size());
        return false;
    }

private:
    static void Axis(bool nearSide, bool farSide, double centre, int oldSize, int newSize, int &pos,
                     int &extent)
    {
        const int delta = newSize - oldSize;
        if (nearSide && farSide)
            extent = std::max(0, extent + delta);
        else if (farSide)
            pos += delta;
        else if (!nearSide)
            pos = int(centre * newSize - extent / 2.0 + 0.5);
    }

    void Follow(QSize newSize)
    {
        if (newSize == size_)
            return;
        for (const Anchored &a : controls_) {
            if (!a.control)
                continue;
            QRect g = a.control->geometry();
            int x = g.x(), w = g.width(), y = g.y(), h = g.height();
            Axis(a.anchors & akLeft, a.anchors & akRight, a.centreX, size_.width(), newSize.width(),
                 x, w);
            Axis(a.anchors & akTop, a.anchors & akBottom, a.centreY, size_.height(),
                 newSize.height(), y, h);
            a.control->setGeometry(x, y, w, h);
            // A hidden control gets its resize event only when shown; its own anchored
            // children follow now, so the layout is right whenever anybody looks.
            if (AnchorKeeper *inner = Of(a.control))
                inner->Follow(a.control->size());
        }
        size_ = newSize;
    }

    QWidget *parent_;
    QSize size_;
    std::vector<Anchored> controls_;
};

} // namespace

void SetAnchors(QWidget *control, TAnchors anchors)
{
    QWidget *parent = control->parentWidget();
    if (!parent)
        return;
    AnchorKeeper *keeper = AnchorKeeper::Of(parent);
    if (!keeper)
        keeper = new AnchorKeeper(parent);
    keeper->Add(control, anchors);
}
