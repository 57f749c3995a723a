#pragma once

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

// The zoom factor, shown for a moment in the bottom-right corner of the picture box and
// then faded out. It lies over the picture but lets the pointer through: a press on it picks
// the picture pixel beneath, never the label's own colours.
class ZoomLabel : public QWidget {
    Q_OBJECT
public:
    explicit ZoomLabel(QWidget *box);

    void ShowText(const QString &text);
    QString text() const { return text_; }
    qreal opacity() const { return opacity_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QString text_;
    qreal opacity_ = 1.0;
    QTimer hold_;
    QVariantAnimation fade_;
};
