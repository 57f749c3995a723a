#pragma once

#include <QIcon>
#include <QWidget>

class QToolButton;

// A flat toolbar along the top edge: icon-only buttons and fixed-width separators laid
// out from the left edge, with a border line only at the bottom.
class TToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int ButtonWidth = 31;
    static constexpr int ButtonHeight = 30;
    static constexpr int SeparatorWidth = 8;

    explicit TToolBar(QWidget *parent = nullptr);

    QToolButton *AddButton(const QString &name, const QString &hint, const QIcon &icon);
    QWidget *AddSeparator(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int nextLeft_ = 0;
};
