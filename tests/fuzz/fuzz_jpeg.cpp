#include "picture/jpegdecoder.h"
#include "picture/pictureloader.h"
#include "platform/error.h"

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The decoder accepts pictures up to the program's 4 GB limit, which is more than a
// fuzzing process may hold; larger claims are the size check's business, not ours, and
// small pictures keep the fuzzer fast.
constexpr qint64 kFuzzMemoryBudget = qint64(16) << 20;

void IgnoreMessage(QtMsgType, const QMessageLogContext &, const QString &)
{}

} // namespace

// Qt warns about every broken file it reads; that would flood the log and slow each run.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(IgnoreMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        if (JpegDecodeMemory(bytes) > kFuzzMemoryBudget)
            return 0;
        const QImage image = DecodePictureBytes(bytes, false);
        // A decode that claims success must hand over a whole, usable picture.
        if (image.isNull() || image.width() <= 0 || image.height() <= 0)
            std::abort();
        if (image.format() == QImage::Format_Indexed8 && image.colorCount() == 0)
            std::abort();
        // Touch the last pixel so a short pixel buffer shows up under ASan.
        volatile QRgb last = image.pixel(image.width() - 1, image.height() - 1);
        (void)last;
    } catch (const EImgError &error) {
        if (error.message().isEmpty())
            std::abort();
    }
    return 0;
}
