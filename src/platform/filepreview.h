#pragma once

#include <QWidget>

// A pane beside a file dialog's list that shows what the file under the cursor holds.
class FilePreview : public QWidget {
public:
    using QWidget::QWidget;
    // Called with every file the cursor reaches; an empty path or a folder clears the pane.
    virtual void ShowFile(const QString &path) = 0;
};
