#include "scheme/tempfolder.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>

#include <cerrno>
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

// Anyone can create names in the shared temporary folder, so a folder already
// sitting at our name is only used when it is provably ours and closed to others;
// otherwise another user could read the palette or swap the file under us.
QString OwnPrivateFolder()
{
    const QString path =
        QDir(QDir::tempPath()).filePath(QStringLiteral("imgpicker-%1").arg(::geteuid()));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        RefuseFolder(path, QStringLiteral("nicht angelegt werden kann"));

    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        RefuseFolder(path, QStringLiteral("nicht angelegt werden kann"));
    if (S_ISLNK(info.st_mode))
        RefuseFolder(path, QStringLiteral("eine symbolische Verknüpfung ist"));
    if (!S_ISDIR(info.st_mode))
        RefuseFolder(path, QStringLiteral("kein Ordner ist"));
    if (info.st_uid != ::geteuid())
        RefuseFolder(path, QStringLiteral("einem anderen Benutzer gehört"));
    if ((info.st_mode & 0077) != 0)
        RefuseFolder(path, QStringLiteral("auch für andere Benutzer zugänglich ist"));
    return path;
}

} // namespace

QString TempPaletteFolder()
{
    // The variable's lower-case name is the one the program has always honoured.
    const QString temp = qEnvironmentVariable("temp");
    if (!temp.isEmpty())
        return temp;

    // Read directly rather than through QStandardPaths, which would invent and
    // create a fallback folder of its own when the variable is missing.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime))
        return runtime;

    return OwnPrivateFolder();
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
    if (S_ISLNK(info.st_mode) || info.st_uid != ::geteuid())
        throw EImgError(QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
}
