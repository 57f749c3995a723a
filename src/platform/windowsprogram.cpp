/*
 * Detects Windows executables by their header and starts them under Wine with one file as
 * argument. IsWindowsProgram reads only the 64-byte DOS header and the four bytes at the offset
 * that header names. StartWindowsProgram first runs winepath and waits for it, so the file's path
 * can be converted, and only then starts wine as a detached process with the program and the
 * converted path. Any failure before that start is thrown as EImgError with a German message.
 */
#include "platform/windowsprogram.h"

#include "platform/error.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

namespace {

// Long enough for winepath to set up a new Wine folder on a slow machine.
constexpr int kWinepathWaitMs = 120000;

} // namespace

bool IsWindowsProgram(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray dosHeader = file.read(64);
    if (dosHeader.size() < 64 || !dosHeader.startsWith("MZ"))
        return false;
    const quint32 peOffset = qFromLittleEndian<quint32>(dosHeader.constData() + 0x3C);
    // The offset must lie past the DOS header and leave room for four signature bytes; e.g. in a
    // 1000-byte file any offset above 996 is refused.
    if (peOffset < 64 || peOffset > file.size() - 4 || !file.seek(peOffset))
        return false;
    return file.read(4) == QByteArray("PE\0\0", 4);
}

bool StartWindowsProgram(const QString &program, const QString &file)
{
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    const QString winepath = QStandardPaths::findExecutable(QStringLiteral("winepath"));
    if (wine.isEmpty() || winepath.isEmpty())
        throw EImgError(
            QStringLiteral("%1 ist ein Windows-Programm. Um es zu starten, wird Wine benötigt; "
                           "unter Debian installiert es „sudo apt-get install wine“.")
                .arg(program));
    // winepath answers first, so a path it cannot convert is reported instead of wine
    // being started with nothing. Its first run sets up the Wine folder, which takes
    // long: the pointer shows that the program is busy meanwhile.
    QProcess convert;
    convert.setProgram(winepath);
    convert.setArguments({QStringLiteral("-w"), file});
    convert.setStandardInputFile(QProcess::nullDevice());
    // The cursor calls need a GUI application; under a plain QCoreApplication both cursor steps
    // are skipped, and the set and restore stay paired.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    convert.start();
    // waitForFinished is only reached once the process has started; a failed start, or a run
    // longer than 120 000 ms (two minutes), both count as unfinished.
    const bool finished = convert.waitForStarted() && convert.waitForFinished(kWinepathWaitMs);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
    if (!finished) {
        // The stalled winepath is killed and waited for before the exception leaves the function.
        convert.kill();
        convert.waitForFinished();
        throw EImgError(QStringLiteral("winepath hat den Pfad %1 nicht rechtzeitig in einen "
                                       "Windows-Pfad umgerechnet; %2 wurde nicht gestartet.")
                            .arg(file, program));
    }
    // Only the first output line is used, with carriage returns removed; e.g. "Z:\\tmp\\a.txt\r\n"
    // becomes "Z:\\tmp\\a.txt".
    const QString windows = QString::fromLocal8Bit(convert.readAllStandardOutput())
                                .section(QLatin1Char('\n'), 0, 0)
                                .remove(QLatin1Char('\r'));
    if (convert.exitStatus() != QProcess::NormalExit || convert.exitCode() != 0 ||
        windows.isEmpty()) {
        // Only the first line of winepath's error output goes into the message, in parentheses;
        // when it said nothing, the parentheses are left out as well.
        const QString said =
            QString::fromLocal8Bit(convert.readAllStandardError()).trimmed().section('\n', 0, 0);
        throw EImgError(QStringLiteral("winepath konnte den Pfad %1 nicht in einen Windows-Pfad "
                                       "umrechnen%2; %3 wurde nicht gestartet.")
                            .arg(file,
                                 said.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(said),
                                 program));
    }
    // The result tells only whether wine could be launched, not what the Windows program then did.
    return QProcess::startDetached(wine, {program, windows});
}
