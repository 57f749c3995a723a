#include "picture/load/picturepreview.h"

#include "picture/decode/jpegdecoder.h"
#include "picture/decode/picturekind.h"
#include "picture/load/pictureloader.h"
#include "platform/error.h"
#include "platform/handlerguard.h"
#include "platform/safefile.h"

#include <QFile>

#include <new>
#include <optional>

#include <unistd.h>

namespace {

// libjpeg scales by these without extra cost, largest saving first.
constexpr int kScaleDenominators[] = {8, 4, 2, 1};

QSize FittedSize(QSize full, QSize box)
{
    if (full.width() <= box.width() && full.height() <= box.height())
        return full;
    return full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The bytes of a file the loader would also decode as JPEG: JPEG content under any name
// but a bitmap's. Nothing for every other file, which goes through the loader itself so
// that its texts and rules apply unchanged; the descriptor is then back at its start.
std::optional<QByteArray> JpegBytes(int descriptor, const QString &path)
{
    if (IsBitmapPath(path))
        return std::nullopt;
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) ||
        file.size() > kPictureMemoryLimit || SniffPictureKind(file.read(16)) != PictureKind::Jpeg) {
        file.seek(0);
        return std::nullopt;
    }
    if (!file.seek(0))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QImage DecodeJpegForBox(const QByteArray &bytes, QSize box, QSize *fullSize)
{
    QImage image = DecodeJpegScaled(bytes, kScaleDenominators[0], fullSize);
    const QSize shown = FittedSize(*fullSize, box);
    for (int denominator : kScaleDenominators) {
        const bool enough = fullSize->width() / denominator >= shown.width() &&
                            fullSize->height() / denominator >= shown.height();
        if (enough || denominator == 1) {
            if (denominator != kScaleDenominators[0])
                image = DecodeJpegScaled(bytes, denominator, nullptr);
            break;
        }
    }
    return image;
}

} // namespace

PicturePreview MakePicturePreview(const QString &path, QSize box)
{
    // Opened without waiting, so a FIFO or device chosen in the dialog cannot hang the
    // worker; the loader then refuses it with its own text.
    const FileForReading opened = OpenForReading(path, FileGuard::None);
    if (opened.descriptor >= 0)
        return MakePicturePreviewOf(opened.descriptor, path, box);
    const std::optional<QString> error = CaughtError([&] { LoadPictureFile(path); });
    return PicturePreview{{}, {}, ErrorBoxText(error.value_or(opened.reason)), {}};
}

PicturePreview MakePicturePreviewOf(int descriptor, const QString &path, QSize box)
{
    PicturePreview preview;
    // Nothing may escape the worker thread this runs on.
    const std::optional<QString> error = CaughtError([&] {
        QImage image;
        const std::optional<QByteArray> jpeg = JpegBytes(descriptor, path);
        if (jpeg) {
            ::close(descriptor);
            image = DecodeJpegForBox(*jpeg, box, &preview.fullSize);
        } else {
            image = LoadPictureDescriptor(descriptor, path, IsBitmapPath(path));
            preview.fullSize = image.size();
        }
        preview.picture = image.scaled(FittedSize(preview.fullSize, box), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
        if (preview.picture.isNull())
            throw std::bad_alloc();
    });
    if (!error)
        return preview;
    return PicturePreview{{}, {}, ErrorBoxText(*error), {}};
}
