#pragma once

#include "platform/heldfolder.h"

#include <QString>

// The folder the palette handed to the editor goes to. It is the folder in the "temp"
// environment variable when that is set, else the user's private runtime folder,
// else the system's temporary folder. When others can create names in that folder,
// the palette goes into a private folder of ours inside it instead (mode 0700,
// checked through its descriptor), so no other user can swap a link in; a shared
// folder that does not protect that private folder from being renamed is refused.
// A folder below one that another user could change is not used either: then the
// user's private runtime folder is, or, without one, it is refused. The folder is
// always given as an absolute path. It is held open from its check on, so the palette
// is written into the folder that was checked whatever becomes of the names on the way.
HeldFolder TempPaletteFolder();

// The name of the handed-over palette in TempPaletteFolder().
QString TempPaletteName();

// Removes the private folder made for this run, if one was, with the palette in it.
// Runs at exit by itself.
void RemoveTempPaletteFolder();

// The full path of the handed-over palette in TempPaletteFolder().
QString TempPalettePath();
