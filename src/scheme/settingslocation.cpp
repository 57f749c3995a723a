#include "scheme/settingslocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kSettingsName = QStringLiteral("tintorapicker.ini");
}

QString SettingsFilePath()
{
    return SettingsFilePathFor(QCoreApplication::applicationDirPath(),
                               QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString SettingsFilePathFor(const QString &executableDir, const QString &configDir)
{
    const QString beside = QDir(executableDir).filePath(kSettingsName);
    const QFileInfo folder(executableDir);
    if (QFileInfo(beside).isFile() || (folder.isDir() && folder.isWritable()))
        return beside;
    // A missing folder would make the first save fail, so it is made up front.
    QDir().mkpath(configDir);
    return QDir(configDir).filePath(kSettingsName);
}

QString FolderOfFileName(const QString &fileName)
{
    qsizetype cut = fileName.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        return {};
    while (cut > 0 && fileName[cut - 1] == QLatin1Char('/'))
        --cut;
    return cut == 0 ? QStringLiteral("/") : fileName.left(cut);
}
