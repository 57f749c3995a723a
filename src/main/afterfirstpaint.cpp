#include "main/afterfirstpaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

AfterFirstPaint::AfterFirstPaint(QWidget *window, std::function<void()> task)
    : QObject(window), task_(std::move(task))
{
    window->installEventFilter(this);
}

void AfterFirstPaint::Run(QWidget *window, std::function<void()> task)
{
    new AfterFirstPaint(window, std::move(task));
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // The paint event comes before the drawing and its flush to the screen; a zero
        // timer runs only once both are done.
        QTimer::singleShot(0, this, [this] {
            task_();
            deleteLater();
        });
    }
    return false;
}
