/*
 * Opens files for reading without blocking, then reads them whole. The path opener either opens
 * the path directly, following links, or with a guard opens the containing folder and the last
 * name with O_NOFOLLOW, following links by hand only outside shared folders and at most
 * kMaxLinkHops times; the held-folder opener never follows one. Both end in OnlyRegular, which
 * refuses any mode KindReason objects to and clears O_NONBLOCK.
 */
#include "platform/safefile.h"

#include "platform/fileaccess.h"
#include "platform/heldfolder.h"
#include "platform/nativepath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace fileaccess;

namespace {

// O_NONBLOCK keeps open() from waiting on a FIFO without a writer, O_NOCTTY keeps a terminal from
// becoming the controlling one, O_CLOEXEC keeps the descriptor out of programs started by exec.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Only a regular file is read, and then without the flag that kept open() from waiting.
FileForReading OnlyRegular(FileForReading result)
{
    // Closes the descriptor and sets it to -1, so a refused result owns nothing; error stays 0
    // when the refusal is by file kind.
    const auto refuse = [&](int error, const QString &reason) {
        ::close(std::exchange(result.descriptor, -1));
        result.error = error;
        result.reason = reason;
        return std::move(result);
    };
    struct stat info {};
    if (::fstat(result.descriptor, &info) != 0)
        return refuse(errno, SystemReason(errno));
    const QString kind = KindReason(info.st_mode);
    if (!kind.isEmpty())
        return refuse(0, kind);
    ::fcntl(result.descriptor, F_SETFL, ::fcntl(result.descriptor, F_GETFL) & ~O_NONBLOCK);
    return result;
}

} // namespace

bool IsSharedFolder(unsigned ownerId, unsigned mode)
{
    // Root's folders are as safe as our own: only root could change them.
    return (mode & (S_IWGRP | S_IWOTH)) != 0 || (ownerId != ::geteuid() && ownerId != 0);
}

FileForReading OpenForReading(const QString &path, FileGuard guard)
{
    FileForReading result;
    const auto refuse = [&](int error, const QString &reason) {
        result.error = error;
        result.reason = reason;
        return std::move(result);
    };

    if (guard == FileGuard::None) {
        const int fd = ::open(NativePath(path).constData(), kReadFlags);
        if (fd < 0) {
            // ENOTDIR means some part of the path is no folder, which is reported like a missing
            // file, as ENOENT.
            result.missing = errno == ENOENT || errno == ENOTDIR;
            return refuse(errno, SystemReason(errno == ENOTDIR ? ENOENT : errno));
        }
        result.descriptor = fd;
    } else {
        QString target = path;
        for (int hop = 0;; ++hop) {
            Folder folder;
            OpenFolderOf(target, &folder);
            if (folder.error != 0) {
                result.missing = folder.error == ENOENT || folder.error == ENOTDIR;
                return refuse(folder.error, SystemReason(result.missing ? ENOENT : folder.error));
            }
            if (folder.name.isEmpty())
                return refuse(0, KindReason(S_IFDIR));
            const int fd =
                ::openat(folder.fd.get(), folder.name.constData(), kReadFlags | O_NOFOLLOW);
            if (fd >= 0) {
                result.descriptor = fd;
                // The check is made on the opened descriptor, so it judges the very file that will
                // be read.
                if (folder.shared) {
                    struct stat info {};
                    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
                        const QString reason = SharedFolderReason(info);
                        if (!reason.isEmpty()) {
                            ::close(std::exchange(result.descriptor, -1));
                            return refuse(0, reason);
                        }
                    }
                }
                break;
            }
            // With O_NOFOLLOW a symbolic link as last name fails with ELOOP; any other error ends
            // the search.
            if (errno != ELOOP) {
                result.missing = errno == ENOENT;
                return refuse(errno, SystemReason(errno));
            }
            if (folder.shared)
                return refuse(0, kLinkInSharedFolder);
            // After kMaxLinkHops links have been followed, one more gives ELOOP.
            if (hop == kMaxLinkHops)
                return refuse(ELOOP, SystemReason(ELOOP));
            target = LinkTarget(folder);
            if (target.isEmpty())
                return refuse(errno, SystemReason(errno));
        }
    }

    return OnlyRegular(std::move(result));
}

FileForReading OpenForReading(const HeldFolder &folder, const QString &name)
{
    FileForReading result;
    const auto refuse = [&](int error, const QString &reason) {
        result.error = error;
        result.reason = reason;
        return std::move(result);
    };
    if (!folder.IsOpen()) {
        result.missing = folder.Error() == ENOENT || folder.Error() == ENOTDIR;
        return refuse(folder.Error(), SystemReason(result.missing ? ENOENT : folder.Error()));
    }
    result.descriptor =
        ::openat(folder.Descriptor(), NativePath(name).constData(), kReadFlags | O_NOFOLLOW);
    if (result.descriptor < 0) {
        result.missing = errno == ENOENT;
        return refuse(errno, errno == ELOOP ? kSymbolicLink : SystemReason(errno));
    }
    struct stat self {};
    struct stat info {};
    // The checks run only when both fstat calls succeed and the file is regular; anything else is
    // left to OnlyRegular.
    if (::fstat(folder.Descriptor(), &self) == 0 && ::fstat(result.descriptor, &info) == 0 &&
        S_ISREG(info.st_mode)) {
        QString reason = HeldFolderReason(info);
        // The shared-folder check runs only when the held-folder check found nothing, so the
        // latter's reason comes first.
        if (reason.isEmpty() && IsSharedFolder(self.st_uid, self.st_mode))
            reason = SharedFolderReason(info);
        if (!reason.isEmpty()) {
            ::close(std::exchange(result.descriptor, -1));
            return refuse(0, reason);
        }
    }
    return OnlyRegular(std::move(result));
}

bool ReadAndClose(int descriptor, QByteArray *content, QString *reason)
{
    Descriptor fd(descriptor);
    struct stat info {};
    qsizetype expected = 0;
    if (::fstat(fd.get(), &info) == 0 && info.st_size > 0)
        expected = qsizetype(info.st_size);
    // One byte more than the size fstat gives, so the end is met by a read of 0 without growing: a
    // 100-byte file reads 100, then 0. A file that grew or reports size 0 grows the buffer to
    // twice its size plus 4096.
    QByteArray bytes(expected + 1, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(bytes.size() * 2 + 4096);
        const ssize_t got = ::read(fd.get(), bytes.data() + size, size_t(bytes.size() - size));
        // An interrupted read is retried; a failed one returns false and leaves content untouched.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *reason = SystemReason(errno);
            return false;
        }
        if (got == 0)
            break;
        size += got;
    }
    bytes.truncate(size);
    *content = std::move(bytes);
    return true;
}
