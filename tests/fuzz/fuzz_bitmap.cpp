#include "picturecheck.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// The loader accepts bitmaps up to the program's 4 GB limit, which is more than a
// fuzzing process may hold; larger claims are the size check's business, not ours, and
// small pictures keep the fuzzer fast.
constexpr qint64 kFuzzMemoryBudget = qint64(64) << 20;

bool FitsBudget(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QByteArrayLiteral("bmp"));
    const QSize size = reader.size();
    return qint64(size.width()) * size.height() * 4 <= kFuzzMemoryBudget;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzPicture(data, size, true, FitsBudget);
}
