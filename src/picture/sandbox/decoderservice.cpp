#include "picture/sandbox/decoderservice.h"

#include "picture/decode/loadcontrol.h"
#include "picture/decode/memorylimit.h"
#include "picture/decode/picturekind.h"
#include "picture/decode/picturestorage.h"
#include "picture/load/pictureloader.h"
#include "picture/load/picturepreview.h"
#include "picture/sandbox/decoderconfinement.h"
#include "picture/sandbox/decoderprotocol.h"
#include "picture/sandbox/decodersocket.h"
#include "picture/sandbox/sharedpicture.h"
#include "platform/error.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace decoderprotocol;

namespace {

// libjpeg hands over one or two rows at a time, so a small picture takes a second or so.
constexpr int kSlowRowsPauseMs = 5;

struct Received {
    Request request{};
    QString name;
    int descriptor = -1;
};

bool ReceiveRequest(int socket, Received *out)
{
    QByteArray packet;
    out->descriptor = ReceivePacket(socket, &packet);
    if (packet.size() < qsizetype(sizeof(Request)) || out->descriptor < 0)
        return false;
    std::memcpy(&out->request, packet.constData(), sizeof(Request));
    const qsizetype nameBytes = qBound(qsizetype(0), qsizetype(out->request.nameBytes),
                                       packet.size() - qsizetype(sizeof(Request)));
    out->name = QString::fromUtf8(packet.constData() + sizeof(Request), nameBytes);
    return true;
}

// The window closes its end when it cancels the load or goes away; nothing is left to do.
void EndWhenWindowLeaves(int socket)
{
    std::thread([socket] {
        pollfd watched{socket, POLLRDHUP, 0};
        while (::poll(&watched, 1, -1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }).detach();
}

void FailOnPurpose(Fault fault)
{
    if (fault == Fault::Crash) {
        std::raise(SIGSEGV);
    } else if (fault == Fault::Hang) {
        for (;;)
            ::pause();
    } else if (fault == Fault::Memory) {
        // Address space runs out long before the pages would be touched.
        std::vector<std::unique_ptr<char[]>> hoard;
        for (;;) {
            hoard.emplace_back(new char[size_t(256) << 20]);
            hoard.back()[0] = 1;
        }
    }
}

// The kind the file's first bytes show, read without moving the shared file position.
PictureKind KindOf(int descriptor)
{
    QByteArray head(64, '\0');
    const ssize_t got = ::pread(descriptor, head.data(), size_t(head.size()), 0);
    head.resize(got > 0 ? qsizetype(got) : 0);
    return SniffPictureKind(head);
}

// Pixels, colour table and profile one after the other in sealed shared memory, which the
// window maps as its picture. A picture the decoder made in shared memory goes as it is.
int PictureMemory(QImage image, Reply *reply)
{
    const QList<QRgb> colours = image.colorTable();
    const QByteArray profile =
        image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();
    const qint64 pixelBytes = image.sizeInBytes();
    const qint64 coloursBytes = colours.size() * qint64(sizeof(QRgb));
    const qint64 total = pixelBytes + coloursBytes + profile.size();
    reply->width = image.width();
    reply->height = image.height();
    reply->format = image.format();
    reply->bytesPerLine = image.bytesPerLine();
    reply->colourCount = int(colours.size());
    reply->profileBytes = int(profile.size());

    int memory = SharedPicture::DescriptorOf(image);
    if (memory >= 0) {
        // The write seal needs the last writable mapping gone, which goes with the picture.
        image = QImage();
        const QByteArray tail =
            QByteArray(reinterpret_cast<const char *>(colours.constData()), coloursBytes) + profile;
        if (::ftruncate(memory, total) == 0 &&
            (tail.isEmpty() || ::pwrite(memory, tail.constData(), size_t(tail.size()),
                                        pixelBytes) == ssize_t(tail.size())) &&
            ::fcntl(memory, F_ADD_SEALS,
                    F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0)
            return memory;
        ::close(memory);
        throw std::bad_alloc();
    }

    memory = ::memfd_create("picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memory < 0)
        throw std::bad_alloc();
    if (::ftruncate(memory, total) != 0) {
        ::close(memory);
        throw std::bad_alloc();
    }
    // Populated in one go: page by page, the faults cost more than the copy.
    void *mapped = ::mmap(nullptr, size_t(total), PROT_WRITE, MAP_SHARED | MAP_POPULATE, memory, 0);
    if (mapped == MAP_FAILED) {
        ::close(memory);
        throw std::bad_alloc();
    }
    auto *out = static_cast<char *>(mapped);
    // An empty colour table or profile may have no storage at all, which memcpy must not see.
    const auto copy = [](char *to, const void *from, qint64 bytes) {
        if (bytes > 0)
            std::memcpy(to, from, size_t(bytes));
    };
    copy(out, image.constBits(), pixelBytes);
    copy(out + pixelBytes, colours.constData(), coloursBytes);
    copy(out + pixelBytes + coloursBytes, profile.constData(), profile.size());
    ::munmap(mapped, size_t(total));
    ::fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return memory;
}

// A file that holds still is mapped rather than read: its pages come in one go, where a
// buffer of the file's size would be faulted in page by page. Pipes, bitmaps (read as they
// stream) and files beyond the memory cap take the loader's own way, with its messages.
QImage LoadPicture(int descriptor, const QString &name, bool isBitmap, PictureLoadControl *progress)
{
    struct stat info {};
    if (isBitmap || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size <= 0 || info.st_size > PictureMemoryLimit())
        return LoadPictureDescriptor(descriptor, name, isBitmap, progress);
    const size_t length = size_t(info.st_size);
    void *mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
    if (mapped == MAP_FAILED)
        return LoadPictureDescriptor(descriptor, name, isBitmap, progress);
    ::close(descriptor);
    const std::unique_ptr<void, std::function<void(void *)>> unmap(
        mapped, [length](void *address) { ::munmap(address, length); });
    return DecodePictureBytes(
        QByteArray::fromRawData(static_cast<const char *>(mapped), qsizetype(length)), false, name,
        progress);
}

QByteArray ReplyPacket(const Reply &reply, const QString &text)
{
    QByteArray utf8 = text.toUtf8().left(kMaxPacket - qsizetype(sizeof(Reply)));
    Reply header = reply;
    header.textBytes = int(utf8.size());
    return QByteArray(reinterpret_cast<const char *>(&header), sizeof header) + utf8;
}

// The socket of the request being served, for the rows that go ahead of its reply.
std::atomic<int> replySocket{-1};

// Hands the window the memory a picture is being decoded into. It maps it to show the rows
// the progress page counts as final; the seal keeps the memory from being cut under it.
void SendFirstRows(const QImage &picture, PictureLoadControl *)
{
    const int socket = replySocket.load(std::memory_order_relaxed);
    const int memory = socket >= 0 ? SharedPicture::DescriptorOf(picture) : -1;
    if (memory < 0)
        return;
    if (::fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK) == 0) {
        Reply reply{};
        reply.outcome = Outcome::FirstRows;
        reply.width = picture.width();
        reply.height = picture.height();
        reply.format = picture.format();
        reply.bytesPerLine = picture.bytesPerLine();
        SendPacket(socket, ReplyPacket(reply, {}), memory);
    }
    ::close(memory);
}

} // namespace

int ServeDecodeRequest(int socket, PictureLoadControl *progress, DecoderScope scope)
{
    Received in;
    if (!ReceiveRequest(socket, &in))
        return 0;
    const bool wholeProcess = scope == DecoderScope::WholeProcess;
    if (wholeProcess)
        EndWhenWindowLeaves(socket);
    // Metafiles draw their text with font files that libwmf opens while it draws; every
    // other reader works from what is already loaded.
    const bool isBitmap = in.request.isBitmap != 0;
    const PictureKind kind = isBitmap ? PictureKind::Bitmap : KindOf(in.descriptor);
    // Our own decoders need nothing from disk (what nothing recognises goes to libjpeg);
    // the others are loaded before the door shuts.
    if (wholeProcess && kind != PictureKind::Jpeg && kind != PictureKind::Bitmap &&
        kind != PictureKind::Unknown)
        WarmUpDecoders();
    if (wholeProcess && kind != PictureKind::Wmf)
        ConfineDecoder();

    Reply reply{};
    QString text;
    QImage picture;
    if (in.request.fault == Fault::Slow)
        PictureStorage::SetPauseAfterRows(kSlowRowsPauseMs);
    replySocket = in.request.job == Job::Picture ? socket : -1;
    PictureStorage::SetWatcher(&SendFirstRows);
    try {
        FailOnPurpose(in.request.fault);
        if (in.request.job == Job::Preview) {
            const QSize box(in.request.boxWidth, in.request.boxHeight);
            const PicturePreview preview = MakePicturePreviewOf(in.descriptor, in.name, box);
            picture = preview.picture;
            reply.fullWidth = preview.fullSize.width();
            reply.fullHeight = preview.fullSize.height();
            text = preview.error;
        } else {
            picture = LoadPicture(in.descriptor, in.name, isBitmap, progress);
        }
    } catch (const EImgError &error) {
        text = error.message();
    } catch (const EPictureLoadCancelled &) {
        replySocket = -1;
        return 0;
    } catch (const std::bad_alloc &) {
        reply.outcome = Outcome::OutOfMemory;
    }

    int memory = -1;
    if (reply.outcome != Outcome::OutOfMemory) {
        if (!text.isEmpty() || picture.isNull()) {
            reply.outcome = Outcome::Error;
        } else {
            try {
                memory = PictureMemory(std::move(picture), &reply);
                reply.outcome = Outcome::Picture;
            } catch (const std::bad_alloc &) {
                reply.outcome = Outcome::OutOfMemory;
            }
        }
    }
    picture = QImage();
    replySocket = -1;
    const bool sent = SendPacket(socket, ReplyPacket(reply, text), memory);
    if (memory >= 0)
        ::close(memory);
    return sent || reply.outcome != Outcome::OutOfMemory ? 0 : kOutOfMemoryExit;
}

void WarmUpDecoders()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    // Asking each reader whether it can read something loads its plugin and libraries.
    for (const char *format : {"png", "gif", "webp", "tiff", "svg"}) {
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        QImageReader(&nothing, format).canRead();
    }
    // SVG text is drawn with the system's fonts, which are found and opened once here.
    QImage canvas(16, 16, QImage::Format_RGB32);
    QPainter painter(&canvas);
    painter.drawText(canvas.rect(), QStringLiteral("Ag"));
}
