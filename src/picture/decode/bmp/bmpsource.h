#pragma once

#include <QtGlobal>

#include <memory>

class QIODevice;

// Forward reading of a bitmap file with a small buffer of its own, so the decoder can
// take bytes one at a time (run-length data) or a row at a time without holding the
// file in memory. Offsets count from where the device stood when reading began.
class BmpSource {
public:
    explicit BmpSource(QIODevice *device);
    ~BmpSource();
    BmpSource(const BmpSource &) = delete;
    BmpSource &operator=(const BmpSource &) = delete;

    qint64 position() const { return position_; }

    // Copies up to count bytes into out; fewer only where the file ends.
    qint64 read(char *out, qint64 count);
    // The next byte, or -1 at the end of the file.
    int byte()
    {
        if (next_ == end_ && !refill())
            return -1;
        ++position_;
        return uchar(*next_++);
    }
    bool atEnd() { return next_ == end_ && !refill(); }
    // Moves forward to offset; false when the file ends first or offset lies behind us.
    bool skipTo(qint64 offset);
    // Reads count bytes at offset without disturbing the forward reading. Only files that
    // allow seeking can do this; others give false.
    bool readAt(qint64 offset, char *out, qint64 count);

private:
    bool refill();

    QIODevice *device_;
    qint64 base_;
    qint64 position_ = 0;
    std::unique_ptr<char[]> buffer_;
    const char *next_ = nullptr;
    const char *end_ = nullptr;
};
