#include "picture/picturepreview.h"

#include "picture/jpegdecoder.h"
#include "picture/pictureloader.h"
#include "platform/error.h"
#include "platform/handlerguard.h"
#include "platform/safefile.h"

#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

// libjpeg scales by these without extra cost, largest saving first.
constexpr int kScaleDenominators[] = {8, 4, 2, 1};

QSize FittedSize(QSize full, QSize box)
{
    if (full.width() <= box.width() && full.height() <= box.height())
        return full;
    return full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// A file the loader would also decode as JPEG: JPEG content under any name but a bitmap's.
// Everything else goes through the loader itself, so its texts and rules apply unchanged.
bool TakesScaledJpegRoute(const QString &path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
        return false;
    // Opened without waiting, so a FIFO or device chosen in the dialog cannot hang the
    // worker; the loader then refuses it with its own text.
    const FileForReading opened = OpenForReading(path, FileGuard::None);
    if (opened.descriptor < 0)
        return false;
    QFile file;
    if (!file.open(opened.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ||
        file.size() > kPictureMemoryLimit)
        return false;
    return file.read(3) == QByteArray("\xFF\xD8\xFF", 3);
}

QImage DecodeJpegForBox(const QString &path, QSize box, QSize *fullSize)
{
    const FileForReading opened = OpenForReading(path, FileGuard::None);
    QByteArray bytes;
    QString reason;
    if (opened.descriptor < 0 || !ReadAndClose(opened.descriptor, &bytes, &reason)) {
        // Gone or changed since it was looked at: the loader gives its own text for that.
        QImage image = LoadPictureFile(path);
        *fullSize = image.size();
        return image;
    }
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
    PicturePreview preview;
    // Nothing may escape the worker thread this runs on.
    const std::optional<QString> error = CaughtError([&] {
        QImage image;
        if (TakesScaledJpegRoute(path)) {
            image = DecodeJpegForBox(path, box, &preview.fullSize);
        } else {
            image = LoadPictureFile(path);
            preview.fullSize = image.size();
        }
        preview.picture = image.scaled(FittedSize(preview.fullSize, box), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
        if (preview.picture.isNull())
            throw std::bad_alloc();
    });
    if (!error)
        return preview;
    return PicturePreview{{}, {}, ErrorBoxText(*error)};
}

QString PictureSizeText(QSize size)
{
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}
