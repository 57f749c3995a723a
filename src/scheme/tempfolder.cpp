#include "scheme/tempfolder.h"

#include "platform/error.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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

// Checked on the opened folder itself, so what is checked is what the name led to and
// what the palette goes into. A folder we did not just make must have been closed to
// others already, since whoever could enter it may have left something there.
HeldFolder OpenOurClosedFolder(int parent, const QString &name, const QString &path, bool madeByUs)
{
    HeldFolder folder(::openat(parent, QFile::encodeName(name).constData(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                      path);
    struct stat info {};
    if (!folder.IsOpen() || ::fstat(folder.Descriptor(), &info) != 0 ||
        info.st_uid != ::geteuid() || (!madeByUs && (info.st_mode & 0077) != 0))
        return {};
    // A umask may have widened nothing but could have left it narrower; fix the mode
    // of a folder that is ours only through the descriptor.
    if ((info.st_mode & 07777) != 0700 && ::fchmod(folder.Descriptor(), 0700) != 0)
        return {};
    return folder;
}

// What mkdtemp does, in a held folder: a fresh folder with a name nobody can guess.
bool MakeFreshFolder(int parent, const QString &prefix, QString *name)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString candidate = prefix + QLatin1Char('-');
        for (int i = 0; i < 6; ++i)
            candidate += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(62)]);
        if (::mkdirat(parent, QFile::encodeName(candidate).constData(), 0700) == 0) {
            *name = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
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
HeldFolder PrivateFolderIn(const HeldFolder &shared)
{
    const int parent = shared.Descriptor();
    const QString usualName = QStringLiteral("imgpicker-%1").arg(::geteuid());
    const QString usual = shared.FilePath(usualName);
    const bool made = ::mkdirat(parent, QFile::encodeName(usualName).constData(), 0700) == 0;
    if (HeldFolder folder = OpenOurClosedFolder(parent, usualName, usual, made); folder.IsOpen())
        return folder;

    QString &run = RunFolder();
    if (!run.isEmpty() && run.startsWith(usual + QLatin1Char('-'))) {
        HeldFolder folder = OpenOurClosedFolder(parent, QFileInfo(run).fileName(), run, true);
        if (folder.IsOpen())
            return folder;
    }
    QString fresh;
    if (!MakeFreshFolder(parent, usualName, &fresh))
        RefuseFolder(shared.Path(), errno == EACCES || errno == EPERM || errno == EROFS
                                        ? QStringLiteral("nicht beschrieben werden kann")
                                        : QStringLiteral("keinen privaten Ordner aufnehmen kann"));
    if (run.isEmpty())
        std::atexit(RemoveTempPaletteFolder);
    run = shared.FilePath(fresh);
    HeldFolder folder = OpenOurClosedFolder(parent, fresh, run, true);
    if (!folder.IsOpen())
        RefuseFolder(shared.Path(), QStringLiteral("keinen privaten Ordner aufnehmen kann"));
    return folder;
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
// change that, and writing the palette names the reason. When safe, end is the folder
// itself, held open by the very walk that checked it, or why the way ended early.
bool WaySafe(const QString &folder, HeldFolder *end)
{
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    bool safe = fd >= 0;
    int error = 0;
    for (qsizetype i = 0; safe && i < parts.size(); ++i) {
        struct stat here {};
        safe = ::fstat(fd, &here) == 0 && IsOursOrRoots(here);
        const int next = ::openat(fd, QFile::encodeName(parts[i]).constData(),
                                  O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        error = errno;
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
    if (safe)
        *end = fd >= 0 ? HeldFolder(fd, folder) : HeldFolder::Missing(folder, error);
    else if (fd >= 0)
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

// The user's own runtime folder, held open, when there is one that only the user can enter.
HeldFolder PrivateRuntimeFolder()
{
    // Read directly rather than through QStandardPaths, which would invent and
    // create a fallback folder of its own when the variable is missing.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(runtime))
        return {};
    HeldFolder folder(::open(QFile::encodeName(runtime).constData(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                      runtime);
    struct stat info {};
    if (!folder.IsOpen() || ::fstat(folder.Descriptor(), &info) != 0 ||
        info.st_uid != ::geteuid() || (info.st_mode & 0777) != 0700)
        return {};
    return folder;
}

// The folder itself when only we (or root) can create names in it, else a private
// folder inside it, else a refusal. A path that is no folder is left alone: writing
// the palette then names the reason.
HeldFolder UsableFolder(const QString &given)
{
    // The editor is started elsewhere and gets the palette's full path.
    const QString folder = QFileInfo(given).absoluteFilePath();
    const QString real = ResolvedPath(folder);
    HeldFolder checked;
    if (!WaySafe(real, &checked)) {
        HeldFolder runtime = PrivateRuntimeFolder();
        if (runtime.IsOpen())
            return runtime;
        RefuseFolder(folder, QStringLiteral("in einem Ordner liegt, in dem ein anderer Benutzer "
                                            "ihn ersetzen könnte"));
    }
    struct stat info {};
    if (!checked.IsOpen() || ::fstat(checked.Descriptor(), &info) != 0)
        return checked;
    if (!IsSharedFolder(info.st_uid, info.st_mode))
        return checked;
    // A folder of ours inside only stays ours while nobody else may rename it away,
    // which holds in a folder of ours or root's with the sticky bit (like /tmp).
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        RefuseFolder(folder, QStringLiteral("einem anderen Benutzer gehört"));
    if ((info.st_mode & S_ISVTX) == 0)
        RefuseFolder(folder,
                     QStringLiteral("auch anderen Benutzern erlaubt, fremde Dateien darin zu "
                                    "ersetzen"));
    return PrivateFolderIn(checked);
}

} // namespace

HeldFolder TempPaletteFolder()
{
    // The variable's lower-case name is the one the program has always honoured.
    const QString temp = qEnvironmentVariable("temp");
    if (!temp.isEmpty())
        return UsableFolder(temp);

    HeldFolder runtime = PrivateRuntimeFolder();
    if (runtime.IsOpen())
        return runtime;

    return UsableFolder(QDir::tempPath());
}

QString TempPaletteName()
{
    return kPaletteName;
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
    return TempPaletteFolder().FilePath(kPaletteName);
}
