/*
 * Runs PaletteExtractor::Extract on a pool thread through QtConcurrent and passes its result on as
 * `finished`. Start records the picture before the work begins, so that Picture matches the run in
 * progress.
 */
#include "picture/extract/extractiontask.h"

#include "picture/extract/paletteextractor.h"

#include <QtConcurrent>

ExtractionTask::ExtractionTask(QObject *parent) : QObject(parent)
{
    connect(&watcher_, &QFutureWatcher<QList<QRgb>>::finished, this,
            [this] { emit finished(watcher_.result()); });
}

void ExtractionTask::Start(const QImage &picture, QRect area, const QList<QRgb> &fixed, int count)
{
    if (IsRunning())
        return;
    picture_ = picture;
    watcher_.setFuture(QtConcurrent::run([picture, area, fixed, count] {
        return PaletteExtractor::Extract(picture, area, fixed, count);
    }));
}
