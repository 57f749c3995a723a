/*
 * Turns errno values and file modes into German reasons shown to the user, and opens the folder a
 * path names its file in, so that later steps work through a held descriptor rather than the name.
 * OpenFolderOf comes first: it fills a Folder whose descriptor, native name and shared flag the
 * other helpers use. It records a failing errno in Folder::error instead of throwing. LinkTarget
 * reads the link at the folder's name and gives back a full path that can be passed to
 * OpenFolderOf again, one hop at a time.
 */
#include "platform/fileaccess.h"

#include "platform/nativepath.h"
#include "platform/safefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace fileaccess {

// Any error without a sentence of its own falls back to the C library's text, read in the local
// encoding.
QString SystemReason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("Die Datei wurde nicht gefunden");
    case EACCES:
    case EPERM:
        return QStringLiteral("Zugriff verweigert");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Der Datenträger ist voll");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case EFBIG:
        return QStringLiteral("Die Datei würde zu groß werden");
    case ELOOP:
        return QStringLiteral("Zu viele symbolische Verknüpfungen");
    case EISDIR:
        return QStringLiteral("Der Pfad ist ein Ordner");
    case EIO:
        return QStringLiteral("Ein Ein- oder Ausgabefehler ist aufgetreten");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case ENAMETOOLONG:
        return QStringLiteral("Der Pfad ist zu lang");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("Die Datei wird gerade von einem anderen Programm benutzt");
    case ENXIO: // a socket, or a device with nothing behind it
    case ENODEV:
        return QStringLiteral("Der Pfad ist keine gewöhnliche Datei");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString KindReason(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("Der Pfad ist ein Ordner");
    if (S_ISFIFO(mode))
        return QStringLiteral("Der Pfad ist eine Pipe, keine Datei");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("Der Pfad ist ein Gerät, keine Datei");
    return QStringLiteral("Der Pfad ist keine gewöhnliche Datei");
}

const QString kLinkInSharedFolder =
    QStringLiteral("Die Datei ist eine symbolische Verknüpfung in einem Ordner, den auch andere "
                   "Benutzer ändern können");

const QString kSymbolicLink = QStringLiteral("Die Datei ist eine symbolische Verknüpfung");

const QString kForeignFile = QStringLiteral("Die Datei gehört einem anderen Benutzer");

// Refuses a file owned by another user, or one that has a second name (st_nlink of 2 or more).
QString SharedFolderReason(const struct stat &info)
{
    if (info.st_uid != ::geteuid())
        return kForeignFile;
    if (info.st_nlink > 1)
        return QStringLiteral("Die Datei hat noch einen weiteren Namen (feste Verknüpfung)");
    return {};
}

// Unlike SharedFolderReason, a symbolic link is refused here whoever owns it.
QString HeldFolderReason(const struct stat &info)
{
    if (S_ISLNK(info.st_mode))
        return kSymbolicLink;
    if (info.st_uid != ::geteuid())
        return kForeignFile;
    return {};
}

void OpenFolderOf(const QString &path, Folder *folder)
{
    // "pal.gpl" gives folder "." and name "pal.gpl"; "/pal.gpl" gives "/"; "/home/a/pal.gpl" gives
    // "/home/a". A path ending in a slash leaves the name empty.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    folder->path = slash < 0    ? QStringLiteral(".")
                   : slash == 0 ? QStringLiteral("/")
                                : path.left(slash);
    folder->name = NativePath(path.mid(slash + 1));
    // O_PATH: a folder we may pass through but not list still holds files we may use.
    const int fd = ::open(NativePath(folder->path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // fd stays -1 and error holds errno, so callers must check error before using the folder.
    if (fd < 0) {
        folder->error = errno;
        return;
    }
    folder->fd.reset(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        folder->error = errno;
        return;
    }
    // shared stays false when fstat fails.
    folder->shared = IsSharedFolder(info.st_uid, info.st_mode);
}

QString LinkTarget(const Folder &folder)
{
    // A result that fills the whole 4096-byte buffer may have been cut off, so it counts as too
    // long. errno is set so that the caller's SystemReason(errno) names the cause.
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t size =
        ::readlinkat(folder.fd.get(), folder.name.constData(), target.data(), target.size());
    if (size >= target.size())
        errno = ENAMETOOLONG;
    if (size < 0 || size >= target.size())
        return {};
    target.truncate(size);
    const QString text = PathFromNative(target);
    // A relative target is resolved against the link's own folder, not the current directory. For
    // example, a link in "/home/a" pointing to "b.gpl" gives "/home/a/b.gpl".
    if (text.startsWith(QLatin1Char('/')))
        return text;
    return folder.path + QLatin1Char('/') + text;
}

} // namespace fileaccess
