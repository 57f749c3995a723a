#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a task once, as soon as the window's first picture has been drawn, so work that the
// first sight of the window does not need (a process started ahead of need) does not share
// the processor with it. Deletes itself when the task has run or the window goes.
class AfterFirstPaint : public QObject {
public:
    static void Run(QWidget *window, std::function<void()> task);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AfterFirstPaint(QWidget *window, std::function<void()> task);

    std::function<void()> task_;
};
