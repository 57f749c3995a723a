/*
 * Stores up to 16 slots in the "Palette" section as a colour key and a filled flag.
 */
#include "scheme/palettefile.h"

#include "platform/inifile.h"

#include <algorithm>

void WritePaletteFile(const QString &fileName, const SchemeEntries &entries)
{
    TIniFile ini(fileName);
    // A slot missing from entries gets clBtnFace and flag 0. If a slot number is repeated, find_if
    // takes its first entry.
    for (int n = 1; n <= 16; ++n) {
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [n](const SchemeEntry &e) { return e.slot == n; });
        const bool filled = entry != entries.end();
        ini.WriteInteger(QStringLiteral("Palette"), QStringLiteral("Farbe%1").arg(n),
                         filled ? entry->colour : clBtnFace);
        ini.WriteInteger(QStringLiteral("Palette"), QStringLiteral("FarbeGes%1").arg(n),
                         filled ? 1 : 0);
    }
    ini.UpdateFile();
}
