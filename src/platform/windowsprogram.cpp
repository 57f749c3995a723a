#include "platform/windowsprogram.h"

#include "platform/error.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

bool IsWindowsProgram(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray dosHeader = file.read(64);
    if (dosHeader.size() < 64 || !dosHeader.startsWith("MZ"))
        return false;
    const quint32 peOffset = qFromLittleEndian<quint32>(dosHeader.constData() + 0x3C);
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
    // winepath may have to set up the Wine folder first, which takes long; a detached
    // shell does the conversion so the window never waits for it. The paths reach the
    // shell as its positional parameters and are never part of the script's text.
    const QString script =
        QStringLiteral("windows=$(\"$2\" -w \"$4\") && exec \"$1\" \"$3\" \"$windows\"");
    return QProcess::startDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), script, QStringLiteral("imgpicker"), wine, winepath, program, file});
}
