#include "picture/decode/memorylimit.h"

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace {

// Used when the system will not say how much memory it has.
constexpr qint64 kFallbackLimit = qint64(4) << 30;

qint64 PhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return qint64(pages) * pageSize;
}

} // namespace

qint64 PictureMemoryCap(qint64 physicalBytes, qint64 addressableBytes)
{
    const qint64 half = physicalBytes > 0 ? physicalBytes / 2 : kFallbackLimit;
    return std::min(half, addressableBytes);
}

qint64 PictureMemoryLimit()
{
    // Every buffer of a picture is indexed with qsizetype, so that is what we can address.
    static const qint64 limit =
        PictureMemoryCap(PhysicalMemory(), qint64(std::numeric_limits<qsizetype>::max()));
    return limit;
}
