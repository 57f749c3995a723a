#include "scheme/tempfolder.h"

#include "platform/error.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPaletteName = QStringLiteral("farbschema.tno");

[[noreturn]] void RefuseFolder(const QString &path, const QString &reason)
{
    throw EImgError(
        QStringLiteral("Der Ordner %1 für temporäre Dateien wird nicht verwendet, weil er %2.")
            .arg(QDir::toNativeSeparators(path), reason));
}

bool IsPrivateFolder(const QString &path)
{
    struct stat info {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

// Checked on the opened folder itself, so what is checked is what the name led to.
bool IsOurClosedFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ours = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid();
    // A umask may have widened nothing but could have left it narrower; fix the mode
    // of a folder that is ours only through the descriptor.
    if (ours && (info.st_mode & 07777) != 0700)
        ours = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ours;
}

// The fresh folder made for this run when someone else holds the usual name; reused
// for every hand-off of the run and removed with the palette at exit.
QString &RunFolder()
{
    static QString folder;
    return folder;
}

// Anyone can create names in a shared folder, so the palette gets a folder of ours
// inside it. The usual name is taken when it is provably ours and closed to others;
// when someone else holds that name, a fresh folder with an unguessable name is made,
// once per run.
QString PrivateFolderIn(const QString &shared)
{
    const QString usual = QDir(shared).filePath(QStringLiteral("imgpicker-%1").arg(::geteuid()));
    const QByteArray native = QFile::encodeName(usual);
    const bool made = ::mkdir(native.constData(), 0700) == 0;
    struct stat info {};
    if (made || (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
                 info.st_uid == ::geteuid() && (info.st_mode & 0077) == 0)) {
        if (IsOurClosedFolder(usual))
            return usual;
    }

    QString &run = RunFolder();
    if (!run.isEmpty() && run.startsWith(usual + QLatin1Char('-')) && IsOurClosedFolder(run))
        return run;
    QByteArray pattern = native + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        RefuseFolder(shared, errno == EACCES || errno == EPERM || errno == EROFS
                                 ? QStringLiteral("nicht beschrieben werden kann")
                                 : QStringLiteral("keinen privaten Ordner aufnehmen kann"));
    if (run.isEmpty())
        std::atexit(RemoveTempPaletteFolder);
    run = QFile::decodeName(pattern);
    return run;
}

bool IsOursOrRoots(const struct stat &info)
{
    return info.st_uid == ::geteuid() || info.st_uid == 0;
}

bool OpenToOthers(const struct stat &info)
{
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Whether another user could swap or create a folder on the way to folder (absolute,
// without links) and so decide what the palette is written into: every folder on the
// way must be ours or root's and closed to others, like the checks of secure shells.
// A folder open to others passes only with the sticky bit, when the next one down is
// ours or root's, since then nobody else may rename that one. Where the way ends
// early (nothing there, or a file), only whoever may write the last folder could
// change that, and writing the palette names the reason.
bool WaySafe(const QString &folder)
{
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    bool safe = fd >= 0;
    for (qsizetype i = 0; safe && i < parts.size(); ++i) {
        struct stat here {};
        safe = ::fstat(fd, &here) == 0 && IsOursOrRoots(here);
        const int next = ::openat(fd, QFile::encodeName(parts[i]).constData(),
                                  O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
        if (next < 0) {
            safe = safe && !OpenToOthers(here);
            break;
        }
        struct stat below {};
        safe = safe && ::fstat(next, &below) == 0;
        if (safe && OpenToOthers(here))
            safe = (here.st_mode & S_ISVTX) != 0 && IsOursOrRoots(below);
        // The folder itself may be shared; the caller decides about that.
        if (safe && i + 1 < parts.size())
            safe = IsOursOrRoots(below);
    }
    if (fd >= 0)
        ::close(fd);
    return safe;
}

// The path with links resolved as far as it leads to something.
QString ResolvedPath(const QString &absolute)
{
    QString existing = absolute;
    QString rest;
    for (;;) {
        const QString real = QFileInfo(existing).canonicalFilePath();
        if (!real.isEmpty())
            return rest.isEmpty() ? real : QDir(real).filePath(rest);
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return absolute;
        rest = rest.isEmpty() ? existing.mid(slash + 1) : existing.mid(slash + 1) + '/' + rest;
        existing = existing.left(slash);
    }
}

// The user's own runtime folder, when there is one that only the user can enter.
QString PrivateRuntimeFolder()
{
    // Read directly rather than through QStandardPaths, which would invent and
    // create a fallback folder of its own when the variable is missing.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return IsPrivateFolder(runtime) ? runtime : QString();
}

// The folder itself when only we (or root) can create names in it, else a private
// folder inside it, else a refusal. A path that is no folder is left alone: writing
// the palette then names the reason.
QString UsableFolder(const QString &given)
{
    // The editor is started elsewhere and gets the palette's full path.
    const QString folder = QFileInfo(given).absoluteFilePath();
    const QString real = ResolvedPath(folder);
    if (!WaySafe(real)) {
        const QString runtime = PrivateRuntimeFolder();
        if (!runtime.isEmpty())
            return runtime;
        RefuseFolder(folder, QStringLiteral("in einem Ordner liegt, in dem ein anderer Benutzer "
                                            "ihn ersetzen könnte"));
    }
    struct stat info {};
    if (::stat(QFile::encodeName(real).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return real;
    if (!IsSharedFolder(info.st_uid, info.st_mode))
        return real;
    // A folder of ours inside only stays ours while nobody else may rename it away,
    // which holds in a folder of ours or root's with the sticky bit (like /tmp).
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        RefuseFolder(folder, QStringLiteral("einem anderen Benutzer gehört"));
    if ((info.st_mode & S_ISVTX) == 0)
        RefuseFolder(folder,
                     QStringLiteral("auch anderen Benutzern erlaubt, fremde Dateien darin zu "
                                    "ersetzen"));
    return PrivateFolderIn(real);
}

[[noreturn]] void CannotWrite(const QString &path, const QString &reason)
{
    throw CannotWriteError(path, reason);
}

} // namespace

QString TempPaletteFolder()
{
    // The variable's lower-case name is the one the program has always honoured.
    const QString temp = qEnvironmentVariable("temp");
    if (!temp.isEmpty())
        return UsableFolder(temp);

    const QString runtime = PrivateRuntimeFolder();
    if (!runtime.isEmpty())
        return runtime;

    return UsableFolder(QDir::tempPath());
}

void RemoveTempPaletteFolder()
{
    QString &run = RunFolder();
    if (run.isEmpty())
        return;
    const QByteArray native = QFile::encodeName(run);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid())
            ::unlinkat(fd, QFile::encodeName(kPaletteName).constData(), 0);
        ::close(fd);
    }
    ::rmdir(native.constData());
    run.clear();
}

QString TempPalettePath()
{
    return QDir(TempPaletteFolder()).filePath(kPaletteName);
}

void CheckSafeToReplace(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return;
    if (S_ISLNK(info.st_mode))
        CannotWrite(path, QStringLiteral("Die Datei ist eine symbolische Verknüpfung"));
    if (info.st_uid != ::geteuid())
        CannotWrite(path, QStringLiteral("Die Datei gehört einem anderen Benutzer"));
}
