#include "platform/outersize.h"

#include <QEvent>
#include <QWidget>

namespace {

class OuterSizeKeeper : public QObject {
public:
    OuterSizeKeeper(QWidget *window, QSize outer) : QObject(window), window_(window), outer_(outer)
    {
        window->installEventFilter(this);
        Apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window manager that wraps the window in its frame moves the client area into
        // it, so a move follows every change of the frame.
        if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Move))
            Apply();
        return false;
    }

private:
    void Apply()
    {
        const QSize frame = window_->frameGeometry().size() - window_->size();
        const QSize client = (outer_ - frame.expandedTo(QSize(0, 0))).expandedTo(QSize(0, 0));
        if (window_->minimumSize() != client)
            window_->setMinimumSize(client);
    }

    QWidget *window_;
    QSize outer_;
};

} // namespace

void SetMinimumOuterSize(QWidget *window, QSize outer)
{
    new OuterSizeKeeper(window, outer);
}
