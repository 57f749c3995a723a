#include "platform/launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool StartProgram(const QString &program, const QString &argument)
{
    const QFileInfo info(program);
    if (program.isEmpty() || !info.exists())
        return false;
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), {argument});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}
