#include "picture/decode/picturestorage.h"

#include <atomic>

namespace {

std::atomic<PictureStorage::Place> place{nullptr};

} // namespace

QImage PictureStorage::NewPicture(int width, int height, QImage::Format format)
{
    if (const Place set = place.load(std::memory_order_relaxed)) {
        QImage picture = set(width, height, format);
        if (!picture.isNull())
            return picture;
    }
    return QImage(width, height, format);
}

void PictureStorage::SetPlace(Place newPlace)
{
    place.store(newPlace, std::memory_order_relaxed);
}
