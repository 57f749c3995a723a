#include "scheme/tempfolder.h"

#include "platform/error.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>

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

// Anyone can create names in a shared folder, so the palette gets a folder of ours
// inside it. The usual name is taken when it is provably ours and closed to others;
// when someone else holds that name, a fresh folder with an unguessable name is made.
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

    QByteArray pattern = native + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        RefuseFolder(shared, errno == EACCES || errno == EPERM || errno == EROFS
                                 ? QStringLiteral("nicht beschrieben werden kann")
                                 : QStringLiteral("keinen privaten Ordner aufnehmen kann"));
    return QFile::decodeName(pattern);
}

// The folder itself when only we (or root) can create names in it, else a private
// folder inside it, else a refusal. A path that is no folder is left alone: writing
// the palette then names the reason.
QString UsableFolder(const QString &folder)
{
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return folder;
    if (!IsSharedFolder(info.st_uid, info.st_mode))
        return folder;
    // A folder of ours inside only stays ours while nobody else may rename it away,
    // which holds in a folder of ours or root's with the sticky bit (like /tmp).
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        RefuseFolder(folder, QStringLiteral("einem anderen Benutzer gehört"));
    if ((info.st_mode & S_ISVTX) == 0)
        RefuseFolder(folder,
                     QStringLiteral("auch anderen Benutzern erlaubt, fremde Dateien darin zu "
                                    "ersetzen"));
    return PrivateFolderIn(folder);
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

    // Read directly rather than through QStandardPaths, which would invent and
    // create a fallback folder of its own when the variable is missing.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime))
        return runtime;

    return UsableFolder(QDir::tempPath());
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
