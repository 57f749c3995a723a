#include "picture/jpegdecoder.h"
#include "picturecheck.h"
#include "platform/error.h"

namespace {

// The decoder accepts pictures up to the program's 4 GB limit, which is more than a
// fuzzing process may hold; larger claims are the size check's business, not ours, and
// small pictures keep the fuzzer fast.
constexpr qint64 kFuzzMemoryBudget = qint64(16) << 20;

bool FitsBudget(const QByteArray &bytes)
{
    try {
        return JpegDecodeMemory(bytes) <= kFuzzMemoryBudget;
    } catch (const EImgError &) {
        return true; // the decode will fail the same way
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzPicture(data, size, false, FitsBudget);
}
