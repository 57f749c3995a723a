#pragma once

class CommandLine;

// "imgpicker --extract": the colours of a picture on standard output or into a palette
// file, without a window or a display. Returns the exit status: 0 when written, 1 when
// the picture cannot be read or the file cannot be written, each with the message the
// window would show on standard error.
int RunExtractCommand(const CommandLine &commandLine);
