#include "scheme/settingslocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kSettingsName = QStringLiteral("tintorapicker.ini");

// Folders the package manager owns: a file the program wrote there would outlive the
// program's removal, and root could write there without noticing.
bool IsSystemFolder(const QString &folder)
{
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(QDir(folder).absolutePath());
    for (const QLatin1String root :
         {QLatin1String("/usr"), QLatin1String("/bin"), QLatin1String("/sbin")}) {
        if (path == root || path.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}
} // namespace

QString SettingsFilePath()
{
    return SettingsFilePathFor(QCoreApplication::applicationDirPath(),
                               QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString SettingsFilePathFor(const QString &executableDir, const QString &configDir)
{
    const QString beside = QDir(executableDir).filePath(kSettingsName);
    const QFileInfo folder(executableDir);
    if (!IsSystemFolder(executableDir) &&
        (QFileInfo(beside).isFile() || (folder.isDir() && folder.isWritable())))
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
