/*
 * Builds a flat toolbar by placing each added button or separator at the running offset nextLeft_,
 * so items appear left to right in the order of the calls and are never laid out again. Buttons
 * are fixed 31×30 auto-raise tool buttons that never take keyboard focus. Separators and the
 * toolbar's bottom edge are drawn the same way, as an etched pair: a Mid-coloured line with a
 * Light-coloured line beside it.
 */
#include "platform/toolbar.h"

#include <QPainter>
#include <QToolButton>

namespace {

class Separator : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The dark line sits just left of centre so that the light line at x + 1 takes the centre;
        // for the 8-pixel separator x is 3 and the light line is at 4.
        const int x = width() / 2 - 1;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(x, 2, x, height() - 3);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(x + 1, 2, x + 1, height() - 3);
    }
};

} // namespace

TToolBar::TToolBar(QWidget *parent) : QWidget(parent)
{}

QToolButton *TToolBar::AddButton(const QString &name, const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(hint);
    // Screen readers announce the buttons by their hints; the icons say nothing to them.
    button->setAccessibleName(hint);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(nextLeft_, 0, ButtonWidth, ButtonHeight);
    // Each item advances the offset by its own width; e.g. button, separator, button puts the
    // second button at 31 + 8 = 39.
    nextLeft_ += ButtonWidth;
    return button;
}

QWidget *TToolBar::AddSeparator(const QString &name)
{
    auto *separator = new Separator(this);
    separator->setObjectName(name);
    separator->setGeometry(nextLeft_, 0, SeparatorWidth, ButtonHeight);
    nextLeft_ += SeparatorWidth;
    return separator;
}

void TToolBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // The two bottom rows form the border: Mid at height − 2, Light at height − 1.
    painter.drawLine(0, height() - 2, width() - 1, height() - 2);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}
