#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QRgb>

// Extracts colours beside the UI thread: on a 24-megapixel photo the work takes longer than
// a window may stand still. One extraction at a time; the picture is shared, not copied.
class ExtractionTask : public QObject {
    Q_OBJECT
public:
    explicit ExtractionTask(QObject *parent = nullptr);

    // As PaletteExtractor::Extract; `finished` reports the colours. Ignored while running.
    void Start(const QImage &picture, QRect area, const QList<QRgb> &fixed, int count);
    bool IsRunning() const { return watcher_.isRunning(); }
    // The picture of the last start, so that a result can be told from a stale one.
    const QImage &Picture() const { return picture_; }

signals:
    void finished(const QList<QRgb> &colours);

private:
    QFutureWatcher<QList<QRgb>> watcher_;
    QImage picture_;
};
