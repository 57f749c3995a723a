#include "platform/safefile.h"

#include "platform/fileaccess.h"
#include "platform/heldfolder.h"
#include "platform/nativepath.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace fileaccess;

namespace {

const QString kNoNewFiles = QStringLiteral("In diesem Ordner können keine Dateien angelegt werden");

bool WriteAll(int fd, const char *data, qsizetype size, off_t offset, bool positioned)
{
    if (size == 0)
        return true;
    while (size > 0) {
        const ssize_t written =
            positioned ? ::pwrite(fd, data, size_t(size), offset) : ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

bool WritePieces(int fd, const FilePieces &pieces, bool positioned)
{
    off_t offset = 0;
    for (const QByteArrayView piece : pieces) {
        if (!WriteAll(fd, piece.data(), piece.size(), offset, positioned))
            return false;
        offset += piece.size();
    }
    return true;
}

qsizetype TotalSize(const FilePieces &pieces)
{
    qsizetype size = 0;
    for (const QByteArrayView piece : pieces)
        size += piece.size();
    return size;
}

bool SyncData(int fd)
{
    // Some file systems cannot sync at all; that is no reason to fail the write.
    return ::fdatasync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// The folder is held as a path descriptor, on which fsync does nothing; its entries reach
// the disk through a readable descriptor of the same folder. A folder we may only pass
// through cannot be synced, which the rename itself does not depend on.
void SyncFolder(int folder)
{
    const int readable = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0)
        return;
    ::fsync(readable);
    ::close(readable);
}

// For a file in a folder we may not write: rewriting it in place is the only way.
// The space is reserved first, so a full disk is found before any old byte is gone.
// Also for a file that must stay the same file; then the folder may well be writable.
QString RewriteInPlace(const Folder &folder, const struct stat &old, const FilePieces &content,
                       bool folderWritable = false)
{
    Descriptor fd(::openat(folder.fd.get(), folder.name.constData(),
                           O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0 && (errno == EACCES || errno == EPERM))
        return folderWritable
                   ? QStringLiteral("Die Datei kann nicht beschrieben werden")
                   : QStringLiteral("Der Ordner und die Datei können nicht beschrieben werden");
    if (fd.get() < 0)
        return SystemReason(errno);
    struct stat now {};
    if (::fstat(fd.get(), &now) != 0)
        return SystemReason(errno);
    if (now.st_dev != old.st_dev || now.st_ino != old.st_ino || !S_ISREG(now.st_mode))
        return QStringLiteral("Die Datei wurde währenddessen ersetzt");
    const qsizetype size = TotalSize(content);
    if (size > now.st_size) {
        const int error = ::posix_fallocate(fd.get(), 0, off_t(size));
        if (error == ENOSPC || error == EDQUOT || error == EFBIG)
            return SystemReason(error);
    }
    if (!WritePieces(fd.get(), content, true) || ::ftruncate(fd.get(), off_t(size)) != 0 ||
        !SyncData(fd.get()))
        return SystemReason(errno);
    if (::close(fd.release()) != 0)
        return SystemReason(errno);
    return {};
}

// Whether the file carries extended attributes (an access list among them) that a
// new file would not get. Those of the security namespace are given to every new
// file by the system's own policy.
bool HasOwnAttributes(const Folder &folder)
{
    Descriptor fd(::openat(folder.fd.get(), folder.name.constData(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    const ssize_t size = ::flistxattr(fd.get(), nullptr, 0);
    if (size <= 0)
        return false;
    QByteArray names(size, Qt::Uninitialized);
    const ssize_t got = ::flistxattr(fd.get(), names.data(), size_t(names.size()));
    if (got <= 0)
        return got < 0 && errno == ERANGE; // grown meanwhile: there are some
    names.truncate(got);
    for (const QByteArray &name : names.split('\0')) {
        if (!name.isEmpty() && !name.startsWith("security."))
            return true;
    }
    return false;
}

QString TemporaryName(const QByteArray &name)
{
    return PathFromNative(name) + QLatin1Char('.') +
           QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffffull, 36);
}

QString ReplaceIn(const Folder &folder, const struct stat *old, const FilePieces &content)
{
    const mode_t mode = old ? (old->st_mode & 07777) : 0666;
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = NativePath(TemporaryName(folder.name));
        fd = ::openat(folder.fd.get(), temporary.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        if (old && (error == EACCES || error == EPERM || error == EROFS))
            return RewriteInPlace(folder, *old, content);
        if (error == EACCES || error == EPERM)
            return QStringLiteral("Der Ordner kann nicht beschrieben werden");
        // The folder was opened a moment ago, so this is a file system that makes no
        // files by name (/proc), not a missing file.
        if (error == ENOENT) {
            struct stat self {};
            return ::fstat(folder.fd.get(), &self) == 0 && self.st_nlink == 0
                       ? QStringLiteral("Der Ordner ist nicht mehr vorhanden")
                       : kNoNewFiles;
        }
        return SystemReason(error);
    }

    Descriptor file(fd);
    const auto fail = [&](int error) {
        ::unlinkat(folder.fd.get(), temporary.constData(), 0);
        return SystemReason(error);
    };
    if (old) {
        // The umask must not narrow or widen who may read the palette afterwards,
        // and a file root rewrites for a user stays that user's.
        ::fchmod(fd, mode);
        if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
            ::fchown(fd, old->st_uid, old->st_gid) != 0) {
            // Not allowed for an ordinary user: the file becomes ours, as any editor does.
        }
    }
    if (!WritePieces(fd, content, false) || !SyncData(fd))
        return fail(errno);
    if (::close(file.release()) != 0)
        return fail(errno);
    if (::renameat(folder.fd.get(), temporary.constData(), folder.fd.get(),
                   folder.name.constData()) != 0)
        return fail(errno);
    SyncFolder(folder.fd.get());
    return {};
}

// A regular file of ours is replaced the way ReplaceFileContents says, whether its folder
// was opened by path or held.
QString ReplaceExisting(const Folder &folder, const struct stat &old, const FilePieces &content)
{
    const QString kind = KindReason(old.st_mode);
    if (!kind.isEmpty())
        return kind;
    if (folder.shared) {
        const QString reason = SharedFolderReason(old);
        if (!reason.isEmpty())
            return reason;
    }
    // Marked read-only by its owner: refused for everyone, root too, whom the mode
    // would not stop.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return QStringLiteral("Die Datei ist schreibgeschützt");
    // A new file would be a new inode: another name of the file would keep the old
    // content, and attributes or an access list on it would be gone.
    if (old.st_nlink > 1 || HasOwnAttributes(folder))
        return RewriteInPlace(folder, old, content,
                              ::faccessat(folder.fd.get(), ".", W_OK, AT_EACCESS) == 0);
    return ReplaceIn(folder, &old, content);
}

QString FolderReason(int error)
{
    if (error == ENOENT)
        return QStringLiteral("Der Ordner ist nicht vorhanden");
    if (error == ENOTDIR)
        return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    return SystemReason(error);
}

} // namespace

QString ReplaceFileContents(const QString &path, const QByteArray &content)
{
    return ReplaceFileContents(path, FilePieces{QByteArrayView(content)});
}

QString ReplaceFileContents(const QString &path, const FilePieces &content)
{
    QString target = path;
    for (int hop = 0;; ++hop) {
        Folder folder;
        OpenFolderOf(target, &folder);
        if (folder.error != 0)
            return FolderReason(folder.error);
        if (folder.name.isEmpty())
            return KindReason(S_IFDIR);

        struct stat old {};
        if (::fstatat(folder.fd.get(), folder.name.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return SystemReason(errno);
            return ReplaceIn(folder, nullptr, content);
        }
        if (S_ISLNK(old.st_mode)) {
            if (folder.shared)
                return kLinkInSharedFolder;
            if (hop == kMaxLinkHops)
                return SystemReason(ELOOP);
            target = LinkTarget(folder);
            if (target.isEmpty())
                return SystemReason(errno);
            continue;
        }
        return ReplaceExisting(folder, old, content);
    }
}

QString ReplaceFileContents(const HeldFolder &held, const QString &name, const FilePieces &content)
{
    if (!held.IsOpen())
        return FolderReason(held.Error());
    // A descriptor of our own, so the folder stays held however long the caller keeps its own.
    Folder folder;
    folder.path = held.Path();
    folder.name = NativePath(name);
    folder.fd.reset(::fcntl(held.Descriptor(), F_DUPFD_CLOEXEC, 0));
    struct stat self {};
    if (folder.fd.get() < 0 || ::fstat(folder.fd.get(), &self) != 0)
        return SystemReason(errno);
    folder.shared = IsSharedFolder(self.st_uid, self.st_mode);

    struct stat old {};
    if (::fstatat(folder.fd.get(), folder.name.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return SystemReason(errno);
        return ReplaceIn(folder, nullptr, content);
    }
    const QString reason = HeldFolderReason(old);
    if (!reason.isEmpty())
        return reason;
    return ReplaceExisting(folder, old, content);
}
