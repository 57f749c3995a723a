// Drives the decoder process's own entry point: the input after its first byte is the
// picture, handed over in a memfd exactly as the window hands over the file it opened; the
// first byte chooses the whole picture or the open dialog's preview, and the bitmap route.
// The reply must be what the window's side accepts: a well-formed header, and for a
// picture sealed memory of the stated size that holds the pixels.
#include "picture/decode/bmp/bmpdecoder.h"
#include "picture/decode/jpegdecoder.h"
#include "picture/decode/loadcontrol.h"
#include "picture/decode/picturekind.h"
#include "picture/decode/picturestorage.h"
#include "picture/sandbox/decoderprotocol.h"
#include "picture/sandbox/decoderservice.h"
#include "picture/sandbox/decodersocket.h"
#include "picture/sandbox/sharedpicture.h"
#include "platform/error.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace decoderprotocol;

namespace {

// The decoder process may fill its address space up to the memory cap, far more than a
// fuzzing process may hold; claims that large are the cap's business, not ours, and small
// pictures keep the fuzzer fast.
constexpr qint64 kFuzzMemoryBudget = qint64(16) << 20;
constexpr qint64 kFuzzPixelBudget = qint64(1) << 20;
constexpr int kPreviewBox = 96;

bool QtClaimFits(const QByteArray &bytes, PictureKind kind)
{
    // What an SVG embeds or references is decoded outside any size check of ours; in the
    // decoder process the address-space cap and the confinement stop it.
    if (kind == PictureKind::Svg && bytes.contains("image"))
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QtReaderFormat(kind, bytes));
    QSize size = reader.size();
    if (kind == PictureKind::Gif && bytes.size() >= 10) {
        // The reader allocates the whole logical screen the header claims.
        size = size.expandedTo(QSize(qFromLittleEndian<quint16>(bytes.constData() + 6),
                                     qFromLittleEndian<quint16>(bytes.constData() + 8)));
    }
    return size.isValid() && qint64(size.width()) * size.height() <= kFuzzPixelBudget;
}

bool FitsBudget(const QByteArray &bytes, bool isBitmap)
{
    const PictureKind kind = isBitmap ? PictureKind::Bitmap : SniffPictureKind(bytes);
    try {
        switch (kind) {
        case PictureKind::Bitmap: {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            return BitmapDecodeMemory(&buffer) <= kFuzzMemoryBudget;
        }
        case PictureKind::Jpeg:
        case PictureKind::Unknown:
            return JpegDecodeMemory(bytes) <= kFuzzMemoryBudget;
        case PictureKind::Png:
        case PictureKind::Gif:
        case PictureKind::WebP:
        case PictureKind::Tiff:
        case PictureKind::Svg:
            return QtClaimFits(bytes, kind);
        case PictureKind::Wmf:
            // Only libwmf itself can tell a metafile's drawn size, so nothing here can keep
            // it inside the budget; and libwmf runs unconfined, being the one reader that
            // opens font files while it draws.
            return false;
        }
    } catch (const EImgError &) {
        return true; // the decode will fail the same way
    }
    return false;
}

int PictureFile(const QByteArray &bytes)
{
    const int file = ::memfd_create("fuzzed", MFD_CLOEXEC);
    if (file < 0 || ::pwrite(file, bytes.constData(), size_t(bytes.size()), 0) != bytes.size())
        std::abort();
    return file;
}

void SendRequest(int socket, int file, Job job, bool isBitmap)
{
    // The preview tells a bitmap by the file's name, as the open dialog's pane does.
    const QByteArray name = isBitmap ? "fuzzed.bmp" : "fuzzed.jpg";
    Request request{};
    request.job = job;
    request.isBitmap = isBitmap ? 1 : 0;
    request.boxWidth = kPreviewBox;
    request.boxHeight = kPreviewBox;
    request.fault = Fault::None;
    request.nameBytes = int(name.size());
    if (!SendPacket(socket,
                    QByteArray(reinterpret_cast<const char *>(&request), sizeof request) + name,
                    file))
        std::abort();
}

qint64 MinimalBytesPerLine(QImage::Format format, int width)
{
    return (qint64(QImage::toPixelFormat(format).bitsPerPixel()) * width + 7) / 8;
}

void CheckPicture(const Reply &reply, int memory, Job job)
{
    const auto format = QImage::Format(reply.format);
    if (memory < 0 || reply.width <= 0 || reply.height <= 0 || reply.format <= 0 ||
        reply.format >= QImage::NImageFormats || reply.colourCount < 0 || reply.colourCount > 256 ||
        reply.profileBytes < 0 || reply.bytesPerLine < MinimalBytesPerLine(format, reply.width) ||
        reply.bytesPerLine % 4 != 0)
        std::abort();
    if (format == QImage::Format_Indexed8 && reply.colourCount == 0)
        std::abort();
    if (job == Job::Preview && (reply.width > kPreviewBox || reply.height > kPreviewBox ||
                                reply.fullWidth < reply.width || reply.fullHeight < reply.height))
        std::abort();
    const qint64 pixelBytes = reply.bytesPerLine * reply.height;
    const qint64 total = pixelBytes + reply.colourCount * qint64(sizeof(QRgb)) + reply.profileBytes;
    struct stat info {};
    const int seals = ::fcntl(memory, F_GET_SEALS);
    const int needed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    if (::fstat(memory, &info) != 0 || info.st_size != total || seals < 0 ||
        (seals & needed) != needed)
        std::abort();
    void *mapped = ::mmap(nullptr, size_t(total), PROT_READ, MAP_PRIVATE, memory, 0);
    if (mapped == MAP_FAILED)
        std::abort();
    // Every byte of the stated size is there to read.
    const auto *bytes = static_cast<const volatile unsigned char *>(mapped);
    unsigned sum = 0;
    for (qint64 at = 0; at < total; at += 4096)
        sum += bytes[at];
    sum += bytes[total - 1];
    (void)sum;
    ::munmap(mapped, size_t(total));
}

// A picture announced while it fills from the top: a whole picture's job, with memory the
// window can map for reading without its being cut under it.
void CheckFirstRows(const Reply &reply, int memory, Job job)
{
    struct stat info {};
    const int seals = memory >= 0 ? ::fcntl(memory, F_GET_SEALS) : -1;
    if (job != Job::Picture || memory < 0 || seals < 0 || !(seals & F_SEAL_SHRINK) ||
        reply.width <= 0 || reply.height <= 0 || reply.textBytes != 0 ||
        ::fstat(memory, &info) != 0 || info.st_size < reply.bytesPerLine * reply.height)
        std::abort();
    ::close(memory);
}

void CheckReply(int socket, Job job)
{
    QByteArray packet;
    int memory = -1;
    Reply reply{};
    for (int announced = 0;; ++announced) {
        memory = ReceivePacket(socket, &packet);
        if (packet.size() < qsizetype(sizeof(Reply)))
            std::abort();
        std::memcpy(&reply, packet.constData(), sizeof reply);
        if (reply.outcome != Outcome::FirstRows)
            break;
        if (announced > 0)
            std::abort();
        CheckFirstRows(reply, memory, job);
    }
    if (reply.textBytes != packet.size() - qsizetype(sizeof reply))
        std::abort();
    switch (reply.outcome) {
    case Outcome::Picture:
        CheckPicture(reply, memory, job);
        if (reply.textBytes != 0)
            std::abort();
        break;
    case Outcome::Error:
        // The window shows the text as it is: there must be one, and no memory with it.
        if (memory >= 0 || reply.textBytes == 0)
            std::abort();
        break;
    case Outcome::OutOfMemory:
        if (memory >= 0)
            std::abort();
        break;
    default:
        std::abort();
    }
    if (memory >= 0)
        ::close(memory);
}

void IgnoreQtMessage(QtMsgType, const QMessageLogContext &, const QString &)
{}

} // namespace

// The decoder process has an address-space cap: a block a reader asks for beyond it is
// refused, and the reader fails as on any refused malloc (libpng, for one, takes a chunk's
// claimed length on trust). The fuzzer has no such cap and far less memory, so it refuses
// such blocks itself, well above anything a picture inside the budgets above needs. Leaks
// and overflows are reported as before; a refused C++ new still ends the run.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // SVG text needs the fonts, which only a GUI application finds.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(IgnoreQtMessage);
    // Ended with the fuzzer, so that the fonts it found are let go before the leak check.
    static const std::unique_ptr<QGuiApplication> app =
        std::make_unique<QGuiApplication>(*argc, *argv);
    WarmUpDecoders();
    // Pictures go into shared memory as in the decoder process, announced while they fill.
    PictureStorage::SetPlace(&SharedPicture::Create);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Job job = (data[0] & 1) ? Job::Preview : Job::Picture;
    const bool isBitmap = (data[0] & 2) != 0;
    const QByteArray bytes =
        QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (!FitsBudget(bytes, isBitmap))
        return 0;

    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0)
        std::abort();
    const int file = PictureFile(bytes);
    SendRequest(sockets[0], file, job, isBitmap);
    ::close(file);
    PictureLoadControl progress;
    if (ServeDecodeRequest(sockets[1], &progress, DecoderScope::RequestOnly) != 0)
        std::abort();
    ::close(sockets[1]);
    CheckReply(sockets[0], job);
    ::close(sockets[0]);
    return 0;
}
