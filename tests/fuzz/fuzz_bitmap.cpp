#include "picture/decode/bmp/bmpdecoder.h"
#include "picturecheck.h"
#include "platform/error.h"

#include <QBuffer>

#include <cstring>
#include <memory>

namespace {

// The decoder accepts pictures up to the program's 4 GB limit, which is more than a
// fuzzing process may hold; larger claims are the size check's business, not ours, and
// small pictures keep the fuzzer fast: each input is decoded three times and the heap
// scribbled in between.
constexpr qint64 kFuzzMemoryBudget = qint64(2) << 20;

bool FitsBudget(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        return BitmapDecodeMemory(&buffer) <= kFuzzMemoryBudget;
    } catch (const EImgError &) {
        return true; // the decode will fail the same way
    }
}

QImage DecodeOrNull(const QByteArray &bytes)
{
    try {
        return DecodePictureBytes(bytes, true);
    } catch (const EImgError &) {
        return {};
    }
}

// Every pixel must come from the file or from the fill rule, never from whatever the heap
// held: a second decode over freshly scribbled memory has to give the same picture, and
// every index has a colour.
void CheckSteady(const QByteArray &bytes)
{
    const QImage first = DecodeOrNull(bytes);
    if (first.isNull())
        return;
    {
        const size_t size = size_t(first.sizeInBytes());
        std::unique_ptr<char[]> scribble(new char[size]);
        std::memset(scribble.get(), 0x5A, size);
    }
    if (DecodeOrNull(bytes) != first)
        std::abort();
    if (first.format() == QImage::Format_Indexed8) {
        for (int y = 0; y < first.height(); ++y) {
            const uchar *line = first.constScanLine(y);
            for (int x = 0; x < first.width(); ++x) {
                if (line[x] >= first.colorCount())
                    std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!FitsBudget(bytes))
        return 0;
    DecodeAndCheck(bytes, true);
    CheckSteady(bytes);
    return 0;
}
