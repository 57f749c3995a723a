#pragma once

#include <QString>

// Where the settings file lives for this installation.
QString SettingsFilePath();

// Beside the executable when the settings file is already there or that folder
// can be written (a portable install); otherwise, and always for a program installed
// in the system's own folders (/usr, /bin, /sbin), in the user's configuration folder.
QString SettingsFilePathFor(const QString &executableDir, const QString &configDir);

// The folder part of a file name as the settings file stores it: no trailing
// separator except for the root itself; a name without any folder gives "".
QString FolderOfFileName(const QString &fileName);
