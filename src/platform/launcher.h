#pragma once

#include <QString>

// Starts the program with exactly one argument, without a shell in between, so
// blanks, quotes or "$(...)" in either text reach it unchanged. A file that cannot
// be executed goes to the desktop's default opener instead. Returns false when
// neither works.
bool StartProgram(const QString &program, const QString &argument);
