/*
 * Holds the process-wide hooks the decoders reach through: an optional place that supplies picture
 * memory, an optional watcher told when a picture fills from the top, and a pause after each row
 * report. Each hook is an atomic set with relaxed stores, so a change made on one thread is seen
 * by decoders on others.
 */
#include "picture/decode/picturestorage.h"

#include "picture/decode/loadcontrol.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<PictureStorage::Place> place{nullptr};
std::atomic<PictureStorage::Watcher> watcher{nullptr};
std::atomic<int> pauseMs{0};

} // namespace

QImage PictureStorage::NewPicture(int width, int height, QImage::Format format)
{
    if (const Place set = place.load(std::memory_order_relaxed)) {
        QImage picture = set(width, height, format);
        // A place that has no memory to give falls back to ordinary memory rather than failing the
        // decode.
        if (!picture.isNull())
            return picture;
    }
    return QImage(width, height, format);
}

void PictureStorage::SetPlace(Place newPlace)
{
    place.store(newPlace, std::memory_order_relaxed);
}

void PictureStorage::SetWatcher(Watcher newWatcher)
{
    watcher.store(newWatcher, std::memory_order_relaxed);
}

void PictureStorage::FillsFromTop(const QImage &picture, PictureLoadControl *control)
{
    const Watcher set = watcher.load(std::memory_order_relaxed);
    if (!set || !control)
        return;
    // Reset before the watcher sees the picture, so it never reads a row count left from an
    // earlier load.
    control->finalRows.store(0, std::memory_order_relaxed);
    set(picture, control);
}

void PictureStorage::RowsDone(PictureLoadControl *control, int rows)
{
    if (!control)
        return;
    // Whoever reads the count next reads the rows it covers.
    control->finalRows.store(rows, std::memory_order_release);
    if (const int pause = pauseMs.load(std::memory_order_relaxed))
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

void PictureStorage::SetPauseAfterRows(int milliseconds)
{
    pauseMs.store(milliseconds, std::memory_order_relaxed);
}
