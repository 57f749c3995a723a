/*
 * Shows a short text in a translucent rounded box at the bottom-right corner of its parent, then
 * fades it out. ShowText resets the opacity to full, places and raises the label, and restarts a
 * single-shot hold timer. When the hold ends, the fade animation runs the opacity from 1 to 0 and
 * repaints at each step, then hides the widget when it finishes. An event filter on the parent
 * places the label again on each parent resize, so it stays in its corner.
 */
#include "picture/view/zoomlabel.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int kHoldMs = 900;
constexpr int kFadeMs = 600;
constexpr int kMargin = 6;
constexpr int kPadding = 4;

} // namespace

ZoomLabel::ZoomLabel(QWidget *box) : QWidget(box)
{
    setObjectName(QStringLiteral("ZoomLabel"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    hide();

    hold_.setSingleShot(true);
    hold_.setInterval(kHoldMs);
    // The fade is the connection's context object, so the lambda runs only while the animation
    // exists.
    connect(&hold_, &QTimer::timeout, &fade_, [this] { fade_.start(); });
    fade_.setStartValue(1.0);
    fade_.setEndValue(0.0);
    fade_.setDuration(kFadeMs);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        opacity_ = value.toReal();
        update();
    });
    connect(&fade_, &QVariantAnimation::finished, this, &QWidget::hide);
    box->installEventFilter(this);
}

void ZoomLabel::ShowText(const QString &text)
{
    text_ = text;
    // A fade already running is stopped first, so a new text starts at full opacity instead of
    // continuing to fade from where it was.
    fade_.stop();
    opacity_ = 1.0;
    place();
    show();
    raise();
    update();
    hold_.start();
}

bool ZoomLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    // Returning false lets the parent go on to handle its own resize.
    return false;
}

void ZoomLabel::place()
{
    // Padding is twice as wide as it is high: with kPadding 4, the box is the text's size plus 16
    // across and 8 down.
    const QSize size = fontMetrics().size(0, text_) + QSize(4 * kPadding, 2 * kPadding);
    const QWidget *box = parentWidget();
    setGeometry(box->width() - size.width() - kMargin, box->height() - size.height() - kMargin,
                size.width(), size.height());
}

void ZoomLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 160));
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text_);
}
