#include "picture/pictureloader.h"
#include "platform/error.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
    if (!FitsBudget(bytes))
        return 0;
    try {
        const QImage image = DecodePictureBytes(bytes, true);
        if (image.isNull() || image.width() <= 0 || image.height() <= 0)
            std::abort();
        volatile QRgb last = image.pixel(image.width() - 1, image.height() - 1);
        (void)last;
    } catch (const EImgError &error) {
        if (error.message().isEmpty())
            std::abort();
    }
    return 0;
}
