#include "platform/safefile.h"

#include "platform/fileaccess.h"
#include "platform/nativepath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace fileaccess;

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
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

    if (guard == FileGuard::None) {
        const int fd = ::open(NativePath(path).constData(), flags);
        if (fd < 0) {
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
            const int fd = ::openat(folder.fd.get(), folder.name.constData(), flags | O_NOFOLLOW);
            if (fd >= 0) {
                result.descriptor = fd;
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
            if (errno != ELOOP) {
                result.missing = errno == ENOENT;
                return refuse(errno, SystemReason(errno));
            }
            if (folder.shared)
                return refuse(0, kLinkInSharedFolder);
            if (hop == kMaxLinkHops)
                return refuse(ELOOP, SystemReason(ELOOP));
            target = LinkTarget(folder);
            if (target.isEmpty())
                return refuse(errno, SystemReason(errno));
        }
    }

    struct stat info {};
    if (::fstat(result.descriptor, &info) != 0) {
        ::close(std::exchange(result.descriptor, -1));
        return refuse(errno, SystemReason(errno));
    }
    const QString kind = KindReason(info.st_mode);
    if (!kind.isEmpty()) {
        ::close(std::exchange(result.descriptor, -1));
        return refuse(0, kind);
    }
    ::fcntl(result.descriptor, F_SETFL, ::fcntl(result.descriptor, F_GETFL) & ~O_NONBLOCK);
    return result;
}

bool ReadAndClose(int descriptor, QByteArray *content, QString *reason)
{
    Descriptor fd(descriptor);
    struct stat info {};
    qsizetype expected = 0;
    if (::fstat(fd.get(), &info) == 0 && info.st_size > 0)
        expected = qsizetype(info.st_size);
    QByteArray bytes(expected + 1, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(bytes.size() * 2 + 4096);
        const ssize_t got = ::read(fd.get(), bytes.data() + size, size_t(bytes.size() - size));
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
