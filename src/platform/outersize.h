#pragma once

#include <QSize>

class QWidget;

// Keeps a top-level window from being made smaller than OUTER, frame included. The frame
// is the window manager's and becomes known only after the window is shown, often a
// moment later when the manager has wrapped it, so the limit is brought up to date then.
void SetMinimumOuterSize(QWidget *window, QSize outer);
