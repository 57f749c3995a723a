/*
 * Buffers a device for forward reading, with position_ counting the bytes handed out since base_.
 * Single bytes come from the buffer, large reads drain it and then go straight to the device, and
 * skipTo either moves within the buffer, seeks or reads and drops data.
 */
#include "picture/decode/bmp/bmpsource.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 kBufferBytes = 64 * 1024;

} // namespace

BmpSource::BmpSource(QIODevice *device)
    : device_(device), base_(device->pos()), buffer_(new char[kBufferBytes])
{
    next_ = end_ = buffer_.get();
}

BmpSource::~BmpSource() = default;

bool BmpSource::refill()
{
    const qint64 got = device_->read(buffer_.get(), kBufferBytes);
    next_ = buffer_.get();
    // A failed read gives -1, which is treated as no bytes.
    end_ = next_ + std::max<qint64>(got, 0);
    return got > 0;
}

qint64 BmpSource::read(char *out, qint64 count)
{
    qint64 done = std::min<qint64>(count, end_ - next_);
    std::memcpy(out, next_, size_t(done));
    next_ += done;
    // Rows are large, so anything beyond the buffered bytes goes straight to the caller.
    while (done < count) {
        const qint64 got = device_->read(out + done, count - done);
        if (got <= 0)
            break;
        done += got;
    }
    position_ += done;
    return done;
}

bool BmpSource::skipTo(qint64 offset)
{
    if (offset < position_)
        return false;
    const qint64 buffered = end_ - next_;
    if (offset - position_ <= buffered) {
        next_ += offset - position_;
        position_ = offset;
        return true;
    }
    if (!device_->isSequential()) {
        // Seeking throws the buffer away. An offset past the end of a seekable device fails at
        // once rather than after reading.
        if (base_ + offset > device_->size() || !device_->seek(base_ + offset))
            return false;
        next_ = end_ = buffer_.get();
        position_ = offset;
        return true;
    }
    // On a sequential device the rest of the buffer counts as skipped, then whole buffers are read
    // and dropped until offset.
    position_ += buffered;
    next_ = end_;
    while (position_ < offset) {
        if (!refill())
            return false;
        const qint64 step = std::min<qint64>(offset - position_, end_ - next_);
        next_ += step;
        position_ += step;
    }
    return true;
}

bool BmpSource::readAt(qint64 offset, char *out, qint64 count)
{
    if (device_->isSequential() || offset < 0)
        return false;
    const qint64 resume = device_->pos();
    const bool ok = device_->seek(base_ + offset) && device_->read(out, count) == count;
    // The device stands ahead of position_ by the buffered bytes, so going back to exactly where
    // it was keeps the buffer valid.
    return device_->seek(resume) && ok;
}
