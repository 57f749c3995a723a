#pragma once

#include "scheme/schemeexporter.h"

#include <QString>

// Writes a palette file (.tno) holding the given slots; every other slot is stored empty,
// as the window stores an empty slot. All 32 keys land together or not at all.
void WritePaletteFile(const QString &fileName, const SchemeEntries &entries);
