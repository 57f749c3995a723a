#pragma once

#include <QString>

// A Windows program: an "MZ" header whose e_lfanew field points at a "PE\0\0"
// signature. Extension and execute bit do not matter: copied from Windows, such
// files often lack the bit, and a ".exe" may just as well be a script.
bool IsWindowsProgram(const QString &path);

// Starts the Windows program under wine with the file as its one argument, the file's
// path given as Windows sees it. Throws EImgError with a German message when wine is
// not installed or winepath cannot convert the path (then wine is not started);
// returns whether the start was made.
bool StartWindowsProgram(const QString &program, const QString &file);
