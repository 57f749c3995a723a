#include "picture/decode/jpegdecoder.h"
#include "picturecheck.h"
#include "platform/error.h"

namespace {

// The decoder accepts pictures up to half the machine's memory, which is more than a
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

// The open dialog's preview decodes at an eighth, through libjpeg's reduced transforms.
void DecodeScaledAndCheck(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!FitsBudget(bytes))
        return;
    try {
        QSize full;
        const QImage image = DecodeJpegScaled(bytes, 8, &full);
        if (image.isNull() || full.width() < image.width() || full.height() < image.height())
            std::abort();
        volatile QRgb last = image.pixel(image.width() - 1, image.height() - 1);
        (void)last;
    } catch (const EImgError &error) {
        if (error.message().isEmpty())
            std::abort();
    }
}

} // namespace

// Straight to libjpeg, past the content check: what else the loader recognises has fuzz
// targets of its own, and mutated markers must still reach the CMYK, EXIF and profile paths.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DecodeScaledAndCheck(data, size);
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (FitsBudget(bytes))
        CheckDecode([&] { return DecodeJpeg(bytes); });
    return 0;
}
