#include "picture/sandbox/isolateddecode.h"

#include "picture/decode/loadcontrol.h"
#include "picture/decode/picturekind.h"
#include "picture/load/picturefile.h"
#include "picture/sandbox/decoderprocess.h"
#include "platform/error.h"
#include "platform/handlerguard.h"
#include "platform/safefile.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A busy decoder either uses the processor or waits for the window; one that does neither
// for this long waits on something that will not come (a FIFO, a lock).
std::atomic<int> idleTimeoutMs{10000};

std::mutex poolMutex;
std::unique_ptr<DecoderProcess> spare;
QList<pid_t> busy;

void StartSpare()
{
    {
        const std::lock_guard lock(poolMutex);
        if (spare && spare->IsAlive())
            return;
    }
    std::unique_ptr<DecoderProcess> started;
    try {
        started = DecoderProcess::Start();
    } catch (const EImgError &) {
        // The next picture starts its own and reports why it cannot.
    }
    const std::lock_guard lock(poolMutex);
    spare = std::move(started);
}

// The decoder ends with the thread that started it, so spares come from a thread that
// lives as long as the program. Not the window's: until the new process has got as far as
// its exec the starting thread stands still, on a busy machine for tens of milliseconds.
class SpareStarter {
public:
    static void Request()
    {
        // Never destroyed: the thread waits on it until the program ends.
        static SpareStarter *const starter = new SpareStarter;
        {
            const std::lock_guard lock(starter->mutex_);
            starter->wanted_ = true;
        }
        starter->wake_.notify_one();
    }

private:
    SpareStarter()
    {
        std::thread([this] {
            for (;;) {
                {
                    std::unique_lock lock(mutex_);
                    wake_.wait(lock, [this] { return wanted_; });
                    wanted_ = false;
                }
                StartSpare();
            }
        }).detach();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
};

// A thread without a spare starts its own decoder, which ends with that thread.
std::unique_ptr<DecoderProcess> TakeDecoder()
{
    std::unique_ptr<DecoderProcess> taken;
    {
        const std::lock_guard lock(poolMutex);
        if (spare && spare->IsAlive())
            taken = std::move(spare);
        spare.reset();
    }
    return taken ? std::move(taken) : DecoderProcess::Start();
}

// The next spare starts once the decode is over: starting it beside the decode would take
// a processor from it.
class SpareAfterwards {
public:
    SpareAfterwards() = default;
    ~SpareAfterwards() { SpareStarter::Request(); }
    SpareAfterwards(const SpareAfterwards &) = delete;
    SpareAfterwards &operator=(const SpareAfterwards &) = delete;
};

class BusyDecoder {
public:
    explicit BusyDecoder(pid_t pid) : pid_(pid)
    {
        const std::lock_guard lock(poolMutex);
        busy.append(pid_);
    }
    ~BusyDecoder()
    {
        const std::lock_guard lock(poolMutex);
        busy.removeOne(pid_);
    }
    BusyDecoder(const BusyDecoder &) = delete;
    BusyDecoder &operator=(const BusyDecoder &) = delete;

private:
    pid_t pid_;
};

QString KindName(int descriptor, bool isBitmap)
{
    if (isBitmap)
        return PictureKindName(PictureKind::Bitmap);
    QByteArray head(64, '\0');
    const ssize_t got = ::pread(descriptor, head.data(), size_t(head.size()), 0);
    head.resize(got > 0 ? qsizetype(got) : 0);
    const PictureKind kind = SniffPictureKind(head);
    // What nothing recognises goes to the JPEG decoder.
    return PictureKindName(kind == PictureKind::Unknown ? PictureKind::Jpeg : kind);
}

DecoderAnswer Run(DecoderJob job, PictureLoadControl *control)
{
    job.kindName = KindName(job.descriptor, job.isBitmap);
    const SpareAfterwards next;
    std::unique_ptr<DecoderProcess> decoder = TakeDecoder();
    const BusyDecoder registered(decoder->pid());
    return decoder->Decode(job, control, idleTimeoutMs.load());
}

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

QImage PictureOrThrow(DecoderAnswer answer)
{
    if (!answer.error.isEmpty())
        throw EImgError(answer.error);
    return std::move(answer.picture);
}

} // namespace

QImage LoadPictureIsolated(const QString &path, PictureLoadControl *control,
                           std::function<void(QImage)> firstRows)
{
    const FileForReading opened = OpenForReading(path, FileGuard::None);
    // Never a second open by name: that could decode in the window's process.
    if (opened.descriptor < 0)
        throw CannotOpenPictureError(path, opened.reason);
    const Descriptor file(opened.descriptor);
    return PictureOrThrow(
        Run({file.get(), path, {}, IsBitmapPath(path), {}, std::move(firstRows)}, control));
}

QImage DecodePictureBytesIsolated(const QByteArray &bytes, const QString &name,
                                  PictureLoadControl *control)
{
    const Descriptor memory(::memfd_create("pasted", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (memory.get() < 0 ||
        ::write(memory.get(), bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()))
        throw EImgError(QStringLiteral("Zu wenig Arbeitsspeicher"));
    ::fcntl(memory.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE);
    ::lseek(memory.get(), 0, SEEK_SET);
    return PictureOrThrow(Run({memory.get(), name, {}, false, {}, {}}, control));
}

PicturePreview MakePicturePreviewIsolated(const QString &path, QSize box,
                                          PictureLoadControl *control)
{
    const FileForReading opened = OpenForReading(path, FileGuard::None);
    if (opened.descriptor < 0)
        return {{}, {}, ErrorBoxText(CannotOpenPictureError(path, opened.reason).message()), {}};
    const Descriptor file(opened.descriptor);
    PicturePreview preview;
    const std::optional<QString> error = CaughtError([&] {
        DecoderAnswer answer = Run(
            {file.get(), path, {}, IsBitmapPath(path), box.expandedTo(QSize(1, 1)), {}}, control);
        preview.picture = std::move(answer.picture);
        preview.fullSize = answer.fullSize;
        preview.error = answer.error;
    });
    if (error)
        preview.error = ErrorBoxText(*error);
    else if (!preview.error.isEmpty() && preview.picture.isNull())
        preview.error = ErrorBoxText(preview.error);
    return preview;
}

void PrepareDecoder()
{
    SpareStarter::Request();
}

void SetDecoderIdleTimeout(int milliseconds)
{
    idleTimeoutMs = milliseconds;
}

QList<pid_t> BusyDecoders()
{
    const std::lock_guard lock(poolMutex);
    return busy;
}
