/*
 * Runs picture decoding in a separate, limited process and turns its answers into images. Start
 * spawns the decoder with one end of a packet socket pair and a shared progress page on fixed
 * descriptors. It passes the parent's pid, an address-space cap and a CPU time limit. Decode sends
 * one request with the file's descriptor, then polls, passing on cancellation and progress through
 * the shared page. It hands out at most one view of rows still being decoded and maps the final
 * reply's sealed memory into a QImage. Failure words how the process ended; Kill ends its whole
 * group and reaps it once.
 */
#include "picture/sandbox/decoderprocess.h"

#include "picture/decode/loadcontrol.h"
#include "picture/decode/memorylimit.h"
#include "picture/sandbox/decoderprotocol.h"
#include "picture/sandbox/decodersocket.h"
#include "platform/error.h"

#include <QColorSpace>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace decoderprotocol;

namespace {

// Libraries, thread stacks and the reader's own buffers on top of the picture itself.
constexpr qint64 kAddressSpaceHeadroom = qint64(1) << 30;
// Far more than the largest picture the memory cap admits takes to decode.
constexpr int kCpuSeconds = 120;
// Often enough that Escape ends the decoder at once and the bar moves smoothly.
constexpr int kPollMs = 10;
// At this interval Decode reads the decoder's CPU time; only stretches without CPU use count
// toward idleTimeoutMs.
constexpr int kCpuCheckMs = 250;
// Descriptors are moved up here first, so that placing them at 3 and 4 cannot clash.
constexpr int kHighDescriptor = 10;

// Looks beside the running executable, found through /proc/self/exe: first in a libexec folder one
// level up, then in the same folder. An empty result makes Start fail with ENOENT.
QString DecoderPath()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString folder = QFileInfo(self).absolutePath();
    for (const QString &candidate :
         {folder + QStringLiteral("/../libexec/imgpicker/imgpicker-decoder"),
          folder + QStringLiteral("/imgpicker-decoder")}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    }
#ifdef IMGPICKER_BUILD_DECODER
    // Tests and benchmarks run from their own folders of the build tree.
    return QStringLiteral(IMGPICKER_BUILD_DECODER);
#else
    return {};
#endif
}

// Processor time the process has used so far, in clock ticks; -1 once it is gone.
long long CpuTicks(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces; the fields after it are fixed.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    if (fields.size() < 13)
        return -1;
    // Index 0 here is field 3, the state, so indexes 11 and 12 are utime and stime; their sum is
    // all CPU time used.
    return fields[11].toLongLong() + fields[12].toLongLong();
}

// Handed to QImage as cleanup data, so the mapping is released together with the image's buffer.
struct Mapping {
    void *address;
    size_t length;
};

void Unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    ::munmap(mapping->address, mapping->length);
    delete mapping;
}

// F_GET_SEALS fails on a descriptor that cannot carry seals, which counts as unsealed. With the
// default seals the decoder can no longer shrink or write the memory, so mapped pixels cannot
// change or vanish under the image.
bool Sealed(int memory, int needed = F_SEAL_SHRINK | F_SEAL_WRITE)
{
    const int seals = ::fcntl(memory, F_GET_SEALS);
    return seals >= 0 && (seals & needed) == needed;
}

qint64 MinimalBytesPerLine(QImage::Format format, int width)
{
    // Bits per row rounded up to whole bytes: a 1-bit format 10 pixels wide needs 2.
    return (qint64(QImage::toPixelFormat(format).bitsPerPixel()) * width + 7) / 8;
}

// The decoder is not trusted: the shape must be one the memory can hold row by row.
bool ShapeIsSound(const Reply &reply)
{
    const auto format = QImage::Format(reply.format);
    // Format 0 is QImage::Format_Invalid and is refused. An indexed table holds at most 256
    // colours, and a stride below the packed row width would let rows overlap.
    return reply.width > 0 && reply.height > 0 && reply.format > 0 &&
           reply.format < QImage::NImageFormats && reply.colourCount >= 0 &&
           reply.colourCount <= 256 && reply.profileBytes >= 0 &&
           reply.bytesPerLine >= MinimalBytesPerLine(format, reply.width) &&
           reply.bytesPerLine % 4 == 0;
}

} // namespace

QString DecoderProcess::Executable()
{
    static const QString path = DecoderPath();
    return path;
}

std::unique_ptr<DecoderProcess> DecoderProcess::Start()
{
    const QString path = Executable();
    const QByteArray program = QFile::encodeName(path);
    std::unique_ptr<DecoderProcess> process(new DecoderProcess);

    int sockets[2];
    // SOCK_SEQPACKET keeps each request and reply one packet. Close-on-exec keeps these ends out
    // of other children; the file action's dup2 clears the flag only on the decoder's own copy.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0)
        throw EImgError(QStringLiteral("Das Leseprogramm kann nicht gestartet werden. %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
    process->socket_ = sockets[0];
    const int page = ::memfd_create("progress", MFD_CLOEXEC);
    // The progress page is optional: if it cannot be made, progress_ stays null, Decode passes no
    // progress on, and the decoder starts without a page.
    if (page >= 0 && ::ftruncate(page, kProgressBytes) == 0) {
        void *mapped = ::mmap(nullptr, kProgressBytes, PROT_READ | PROT_WRITE, MAP_SHARED, page, 0);
        if (mapped != MAP_FAILED)
            process->progress_ = new (mapped) PictureLoadControl;
    }
    const int childSocket = ::fcntl(sockets[1], F_DUPFD_CLOEXEC, kHighDescriptor);
    const int childPage = page >= 0 ? ::fcntl(page, F_DUPFD_CLOEXEC, kHighDescriptor) : -1;
    ::close(sockets[1]);
    if (page >= 0)
        ::close(page);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childSocket, kSocketDescriptor);
    if (childPage >= 0)
        posix_spawn_file_actions_adddup2(&actions, childPage, kProgressDescriptor);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    // An empty mask and default handling for every signal, so nothing the window blocks or catches
    // carries over to the decoder.
    sigfillset(&signalSet);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    // A group of its own, so a kill reaches everything it might start.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);

    const QByteArray parent = QByteArray::number(::getpid());
    // The cap is the picture limit plus kAddressSpaceHeadroom for everything else in the process.
    const QByteArray memory = QByteArray::number(PictureMemoryLimit() + kAddressSpaceHeadroom);
    const QByteArray cpu = QByteArray::number(kCpuSeconds);
    char *arguments[] = {const_cast<char *>(program.constData()), const_cast<char *>("--parent"),
                         const_cast<char *>(parent.constData()),  const_cast<char *>("--memory"),
                         const_cast<char *>(memory.constData()),  const_cast<char *>("--cpu"),
                         const_cast<char *>(cpu.constData()),     nullptr};
    // Without a decoder path the spawn is skipped and reported as ENOENT, through the same message
    // as a failed spawn.
    const int failed = path.isEmpty() ? ENOENT
                                      : posix_spawn(&process->pid_, program.constData(), &actions,
                                                    &attributes, arguments, environ);
    // The window keeps only sockets[0] and the mapping; the copies meant for the child are closed
    // whether or not it started.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(childSocket);
    if (childPage >= 0)
        ::close(childPage);
    if (failed != 0) {
        process->pid_ = -1;
        throw EImgError(QStringLiteral("Das Leseprogramm %1 kann nicht gestartet werden. %2")
                            .arg(path.isEmpty() ? QStringLiteral("imgpicker-decoder") : path,
                                 QString::fromLocal8Bit(std::strerror(failed))));
    }
    return process;
}

DecoderProcess::~DecoderProcess()
{
    // Killed first, so the decoder is gone and reaped by the time its socket closes.
    Kill();
    if (socket_ >= 0)
        ::close(socket_);
    if (progress_)
        ::munmap(progress_, kProgressBytes);
}

bool DecoderProcess::IsAlive() const
{
    if (pid_ <= 0 || reaped_)
        return false;
    siginfo_t info{};
    // WNOWAIT looks without reaping, so Failure or Kill can still collect the status; si_pid stays
    // 0 while the process has not ended.
    return ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

void DecoderProcess::Kill()
{
    // Nothing to do without a process or once reaped. Otherwise the negative pid reaches the
    // process group Start gave the decoder, so anything it started dies too, and the second kill
    // covers the decoder itself.
    if (pid_ <= 0 || reaped_)
        return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    // Retried on EINTR; the exit status stays in status_ for Failure.
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
}

QString DecoderProcess::Failure(const DecoderJob &job, bool hung)
{
    // Any ending not recognised below is reported as a crash.
    QString reason = QStringLiteral("Der Leseprozess ist abgestürzt");
    if (hung) {
        reason = QStringLiteral("Der Leseprozess gibt keine Antwort");
    } else {
        // Waits until the decoder has ended, then reads how it ended. SIGXCPU, sent at the soft
        // CPU limit, counts as not answering.
        while (!reaped_ && ::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        if (WIFSIGNALED(status_) && WTERMSIG(status_) == SIGXCPU)
            reason = QStringLiteral("Der Leseprozess gibt keine Antwort");
        // Killed by the system when memory ran out, or ended at its own address limit.
        else if ((WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL) ||
                 (WIFEXITED(status_) && WEXITSTATUS(status_) == kOutOfMemoryExit))
            reason = QStringLiteral("Der Leseprozess braucht zu viel Speicher");
    }
    // Does nothing once reaped; in the hung case this is where the process is killed and reaped.
    Kill();
    return QStringLiteral("Die %1-Grafik %2 kann nicht gelesen werden. %3")
        .arg(job.kindName, job.name, reason);
}

DecoderAnswer DecoderProcess::Answer(const DecoderJob &job, const QByteArray &packet, int memory)
{
    DecoderAnswer answer;
    Reply reply{};
    // The packet is a Reply followed by textBytes of UTF-8. Decode has made sure the Reply fits,
    // and the text length is clamped to what follows it.
    std::memcpy(&reply, packet.constData(), sizeof reply);
    const qsizetype textBytes =
        qBound(qsizetype(0), qsizetype(reply.textBytes), packet.size() - qsizetype(sizeof reply));
    const QString text = QString::fromUtf8(packet.constData() + sizeof reply, textBytes);
    answer.fullSize = QSize(reply.fullWidth, reply.fullHeight);
    if (reply.outcome == Outcome::OutOfMemory) {
        answer.error = QStringLiteral("Die %1-Grafik %2 kann nicht gelesen werden. %3")
                           .arg(job.kindName, job.name,
                                QStringLiteral("Der Leseprozess braucht zu viel Speicher"));
        return answer;
    }
    // Any other non-picture outcome carries the decoder's own message as the error.
    if (reply.outcome != Outcome::Picture) {
        answer.error = text;
        return answer;
    }

    // The memory must be sealed and hold what the reply says.
    const auto format = QImage::Format(reply.format);
    const bool shapeOk = ShapeIsSound(reply);
    const qint64 pixelBytes = shapeOk ? reply.bytesPerLine * reply.height : 0;
    // The memory holds pixel rows, then the colour table, then the ICC profile. A 100 × 50 RGB888
    // picture with a 300-byte stride, no table and a 500-byte profile needs 15000 + 500 = 15500
    // bytes, with the profile starting at 15000.
    const qint64 total = pixelBytes + reply.colourCount * qint64(sizeof(QRgb)) + reply.profileBytes;
    struct stat info {};
    if (!shapeOk || memory < 0 || !Sealed(memory) || ::fstat(memory, &info) != 0 ||
        info.st_size < total) {
        answer.error = Failure(job, false);
        return answer;
    }
    // A failed mapping is treated like running out of memory.
    void *mapped = ::mmap(nullptr, size_t(total), PROT_READ | PROT_WRITE, MAP_PRIVATE, memory, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    // Every page is read when the picture is shown or picked from; mapping them all at once
    // costs a fraction of one fault each. Writes still copy the page first.
    ::madvise(mapped, size_t(total), MADV_POPULATE_READ);
    auto *bytes = static_cast<uchar *>(mapped);
    QImage picture(bytes, reply.width, reply.height, qsizetype(reply.bytesPerLine), format, Unmap,
                   new Mapping{mapped, size_t(total)});
    if (reply.colourCount > 0) {
        QList<QRgb> colours(reply.colourCount);
        std::memcpy(colours.data(), bytes + pixelBytes, size_t(reply.colourCount) * sizeof(QRgb));
        picture.setColorTable(colours);
    }
    if (reply.profileBytes > 0) {
        const QColorSpace space = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char *>(bytes + total - reply.profileBytes),
                       reply.profileBytes));
        if (space.isValid())
            picture.setColorSpace(space);
    }
    answer.picture = std::move(picture);
    return answer;
}

QImage DecoderProcess::FirstRows(const Reply &reply, int memory) const
{
    // Rows are still being written, so only the shrink seal is required, and indexed pictures get
    // no early view. Every refusal returns a null image, which Decode takes as no view.
    if (!ShapeIsSound(reply) || reply.colourCount != 0 || memory < 0 ||
        !Sealed(memory, F_SEAL_SHRINK))
        return {};
    const qint64 total = reply.bytesPerLine * reply.height;
    struct stat info {};
    if (::fstat(memory, &info) != 0 || info.st_size < total)
        return {};
    // Shared, so that rows decoded later show through, and through a descriptor opened for
    // reading only: a shared mapping of one opened for writing would count as a writer and
    // keep the decoder from sealing the finished picture.
    const int readOnly =
        ::open(QByteArray("/proc/self/fd/" + QByteArray::number(memory)).constData(),
               O_RDONLY | O_CLOEXEC);
    if (readOnly < 0)
        return {};
    void *mapped = ::mmap(nullptr, size_t(total), PROT_READ, MAP_SHARED, readOnly, 0);
    ::close(readOnly);
    if (mapped == MAP_FAILED)
        return {};
    return QImage(static_cast<const uchar *>(mapped), reply.width, reply.height,
                  qsizetype(reply.bytesPerLine), QImage::Format(reply.format), Unmap,
                  new Mapping{mapped, size_t(total)});
}

DecoderAnswer DecoderProcess::Decode(const DecoderJob &job, PictureLoadControl *control,
                                     int idleTimeoutMs)
{
    // The name is cut to at most half of kMaxPacket bytes and follows the Request in the same
    // packet.
    const QByteArray name = job.name.toUtf8().left(kMaxPacket / 2);
    Request request{};
    // An empty box asks for the whole picture; any other box asks for a preview fitted to it.
    request.job = job.box.isEmpty() ? Job::Picture : Job::Preview;
    request.isBitmap = job.isBitmap ? 1 : 0;
    request.boxWidth = job.box.width();
    request.boxHeight = job.box.height();
    request.nameBytes = int(name.size());
    const QByteArray fault = qgetenv(kFaultVariable);
    // A test setting in the environment asks the decoder for a deliberate fault; any other value
    // means none.
    request.fault = fault == "crash"    ? Fault::Crash
                    : fault == "hang"   ? Fault::Hang
                    : fault == "memory" ? Fault::Memory
                    : fault == "slow"   ? Fault::Slow
                                        : Fault::None;
    const QByteArray packet =
        QByteArray(reinterpret_cast<const char *>(&request), sizeof request) + name;
    // The file's descriptor travels with the packet; a failed send is reported like a crash.
    if (!SendPacket(socket_, packet, job.descriptor))
        return {{}, {}, Failure(job, false)};

    QElapsedTimer idle;
    idle.start();
    QElapsedTimer sinceCheck;
    sinceCheck.start();
    long long ticks = CpuTicks(pid_);
    int firstRowsHeight = 0;
    for (;;) {
        pollfd watched{socket_, POLLIN, 0};
        // Once a first-rows view is out, the interval is kFirstRowsPollMs instead of kPollMs.
        const int ready = ::poll(&watched, 1, firstRowsHeight > 0 ? kFirstRowsPollMs : kPollMs);
        // Checked every round, before any waiting reply is read, so a cancel wins over a late
        // answer.
        if (control && control->cancelled.load(std::memory_order_relaxed)) {
            Kill();
            throw EPictureLoadCancelled();
        }
        if (control && progress_) {
            control->permille.store(progress_->permille.load(std::memory_order_relaxed),
                                    std::memory_order_relaxed);
            // Never more rows than the shown picture has, and never fewer than before.
            const int rows = std::min(std::max(progress_->finalRows.load(std::memory_order_acquire),
                                               control->finalRows.load(std::memory_order_relaxed)),
                                      firstRowsHeight);
            // Example: the decoder reports 120 rows, the control held 80 and the view is 100 high,
            // giving 100. Before any view the height is 0, so 0 rows are passed on.
            control->finalRows.store(rows, std::memory_order_release);
        }
        if (ready > 0) {
            QByteArray reply;
            const int memory = ReceivePacket(socket_, &reply);
            // A packet too short to hold a Reply fails the decode; any descriptor that came with
            // it is closed first.
            if (reply.size() < qsizetype(sizeof(Reply))) {
                if (memory >= 0)
                    ::close(memory);
                return {{}, {}, Failure(job, false)};
            }
            Reply header{};
            std::memcpy(&header, reply.constData(), sizeof header);
            if (header.outcome == Outcome::FirstRows) {
                // At most one such picture a decode, and only for whoever wants to show it.
                QImage picture = firstRowsHeight == 0 && job.firstRows && control
                                     ? FirstRows(header, memory)
                                     : QImage();
                if (memory >= 0)
                    ::close(memory);
                if (!picture.isNull()) {
                    firstRowsHeight = picture.height();
                    control->finalRows.store(0, std::memory_order_relaxed);
                    job.firstRows(std::move(picture));
                }
                continue;
            }
            // Any other outcome ends the decode. The answer's mapping outlives the closed
            // descriptor, and the decoder, which serves one request, is killed.
            DecoderAnswer answer = Answer(job, reply, memory);
            if (memory >= 0)
                ::close(memory);
            Kill();
            return answer;
        }
        if (sinceCheck.elapsed() >= kCpuCheckMs) {
            sinceCheck.restart();
            const long long now = CpuTicks(pid_);
            // A changed tick count restarts the idle timer, including the drop to -1 once /proc no
            // longer has the process.
            if (now != ticks) {
                ticks = now;
                idle.restart();
            } else if (idle.elapsed() >= idleTimeoutMs) {
                // No CPU use for idleTimeoutMs counts as hung; Failure kills and reaps the
                // decoder.
                return {{}, {}, Failure(job, true)};
            }
        }
    }
}
