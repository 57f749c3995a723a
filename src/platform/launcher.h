#pragma once

#include <QString>

// Starts the program with exactly one argument, without a shell reading either text,
// so blanks, quotes or "$(...)" in them reach it unchanged. The program may be
//  - an executable file: started directly;
//  - a launcher entry (".desktop"): its Exec line, with the argument as its file;
//  - a Windows program: under wine, the argument converted to a Windows path.
// Returns false when there is no such file or starting fails; throws EImgError with a
// German message naming the path for a folder, a file that is none of the above, a
// broken launcher entry, or a Windows program without wine.
bool StartProgram(const QString &program, const QString &argument);
