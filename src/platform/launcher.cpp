/*
 * Decides how to start a program by what its file is, tested in a fixed order: a missing path
 * gives false, a folder throws, then Windows program, launcher entry, executable file, and last a
 * script without the execute bit gets its own message before the general refusal.
 */
#include "platform/launcher.h"

#include "platform/desktopentry.h"
#include "platform/error.h"
#include "platform/windowsprogram.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

bool StartDesktopEntry(const QString &entry, const QString &argument)
{
    const DesktopEntryCommand command = DesktopEntryCommandFor(entry, argument);
    QString program = command.program;
    // A command without a slash is looked up on PATH; findExecutable gives an empty string when
    // nothing is found there, which the next check turns into the error.
    if (!program.contains(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        throw EImgError(QStringLiteral("Das Programm „%1“, das der Starter %2 aufruft, wurde "
                                       "nicht gefunden.")
                            .arg(command.program, entry));
    return QProcess::startDetached(program, command.arguments, command.workingDirectory);
}

bool IsScript(const QString &path)
{
    QFile file(path);
    // Only two bytes are read: a file starting with "#!" is a script that merely lacks its execute
    // bit.
    return file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
}

} // namespace

bool StartProgram(const QString &program, const QString &argument)
{
    const QFileInfo info(program);
    if (program.isEmpty() || !info.exists())
        return false;
    const QString path = info.absoluteFilePath();
    if (info.isDir())
        throw EImgError(QStringLiteral("%1 ist ein Ordner und kein Programm.").arg(path));
    // Tested before the execute bit, so a file IsWindowsProgram accepts goes to
    // StartWindowsProgram even when it is marked executable.
    if (IsWindowsProgram(path))
        return StartWindowsProgram(path, argument);
    if (info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return StartDesktopEntry(path, argument);
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(path, {argument});
    if (IsScript(path))
        throw EImgError(QStringLiteral("Das Skript %1 ist nicht als ausführbar markiert "
                                       "(chmod +x).")
                            .arg(path));
    throw EImgError(QStringLiteral("%1 ist kein Programm: weder ausführbar noch ein Starter "
                                   "(.desktop) noch ein Windows-Programm.")
                        .arg(path));
}
