/*
 * Turns a path, an open descriptor or already-read bytes into a decoded image. A path is opened
 * and handed on as a descriptor. A bitmap-named descriptor is read straight through. Any other is
 * read whole within the picture memory limit, and its bytes go to DecodePictureBytes, which picks
 * a reader by the sniffed content.
 */
#include "picture/load/pictureloader.h"

#include "picture/decode/bitmapreader.h"
#include "picture/decode/jpegdecoder.h"
#include "picture/decode/loadcontrol.h"
#include "picture/decode/picturekind.h"
#include "picture/decode/qtpicturereader.h"
#include "picture/decode/wmfrenderer.h"
#include "platform/error.h"
#include "platform/safefile.h"

#include <QBuffer>
#include <QFile>

#include <unistd.h>

namespace {

// One read step for pipes and devices; since the limit is checked before each step, the bytes can
// exceed it by up to one step before the throw.
constexpr qint64 kReadChunk = qint64(1) << 20;

[[noreturn]] void ThrowCannotOpen(const QString &path, const QString &reason)
{
    throw CannotOpenPictureError(path, reason);
}

void OpenOrThrow(QFile &file, int descriptor, const QString &path)
{
    // On success AutoCloseHandle lets the QFile close the descriptor; a failed open leaves that to
    // the line below.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        ThrowCannotOpen(path, file.errorString());
    }
}

QByteArray ReadWholeFile(QFile &file, const QString &path, PictureLoadControl *control)
{
    const qint64 limit = PictureMemoryLimit();
    QByteArray bytes;
    if (!file.isSequential()) {
        // A regular file's size is checked before reading, so an oversized one fails without
        // allocating.
        if (file.size() > limit)
            throw OutOfMemoryError();
        bytes = file.readAll();
    } else {
        // A pipe or device has no size to check up front, so read it in bounded steps.
        // A pipe is "at its end" whenever nothing is buffered yet; only an empty read is.
        while (file.error() == QFileDevice::NoError) {
            if (bytes.size() > limit)
                throw OutOfMemoryError();
            const QByteArray chunk = file.read(kReadChunk);
            if (chunk.isEmpty())
                break;
            bytes += chunk;
            // Cancellation is checked between chunks, so a stop waits at most for the current
            // read.
            ThrowIfCancelled(control);
        }
    }
    // A read error on either path is reported as a file that cannot be opened, with the file
    // layer's text.
    if (file.error() != QFileDevice::NoError)
        ThrowCannotOpen(path, file.errorString());
    return bytes;
}

QImage ReadBitmapBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadBitmap(&buffer);
}

} // namespace

QImage LoadPictureFile(const QString &path, PictureLoadControl *control)
{
    const FileForReading opened = OpenForReading(path, FileGuard::None);
    if (opened.descriptor < 0)
        ThrowCannotOpen(path, opened.reason);
    return LoadPictureDescriptor(opened.descriptor, path, IsBitmapPath(path), control);
}

QImage LoadPictureDescriptor(int descriptor, const QString &path, bool isBitmap,
                             PictureLoadControl *control)
{
    QFile file;
    OpenOrThrow(file, descriptor, path);
    if (isBitmap)
        return ReadBitmap(&file);
    const QByteArray bytes = ReadWholeFile(file, path, control);
    file.close();
    // Passes false because bitmap names returned above; content sniffed as a bitmap still takes
    // the bitmap route.
    return DecodePictureBytes(bytes, false, path, control);
}

QImage DecodePictureBytes(const QByteArray &bytes, bool isBitmap, const QString &fileName,
                          PictureLoadControl *control)
{
    if (isBitmap)
        return ReadBitmapBytes(bytes);
    const PictureKind kind = SniffPictureKind(bytes);
    switch (kind) {
    case PictureKind::Bitmap:
        return ReadBitmapBytes(bytes);
    case PictureKind::Wmf:
        return RenderWmf(bytes, fileName, control);
    case PictureKind::Png:
    case PictureKind::Gif:
    case PictureKind::WebP:
    case PictureKind::Tiff:
    case PictureKind::Svg:
        return ReadQtPicture(bytes, QtReaderFormat(kind, bytes), PictureKindName(kind), fileName);
    case PictureKind::Jpeg:
    // Jpeg and Unknown both leave the switch for the call below.
    case PictureKind::Unknown:
        break;
    }
    // What nothing else claims is handed to libjpeg, which names what is wrong with it.
    return DecodeJpeg(bytes, control);
}
