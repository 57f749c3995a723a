/*
 * Saves the scheme from the toolbar. A filter with an exporter writes through ExportScheme; any
 * other choice becomes a palette file of two keys per slot.
 */
#include "main/form/tform1.h"
#include "platform/inifile.h"
#include "platform/tshape.h"

void TForm1::ToolButton2Click()
{
    if (!GrafikGeladen && !SchemeOpened)
        return;
    if (!dlSave.Execute(dialogs()))
        return;
    // ExportScheme returns false when the chosen filter has no exporter, and only then is the
    // palette written.
    if (ExportScheme(dlSave.FileName, dlSave.FilterIndex))
        return;
    PaletteSpeichern(dlSave.FileName);
}

void TForm1::PaletteSpeichern(const QString &FileName)
{
    TIniFile ini(FileName);
    PaletteSpeichern(ini);
}

void TForm1::PaletteSpeichern(TIniFile &ini)
{
    for (int n = 1; n <= SwatchBoard::kSlotCount; ++n) {
        const bool filled = Board->IsFilled(n);
        // An empty slot is stored as the unresolved window-colour reference.
        const TColor colour = filled ? Board->Colour(n) : clBtnFace;
        ini.WriteInteger(QStringLiteral("Palette"), QStringLiteral("Farbe%1").arg(n), colour);
        // The FarbeGes flag tells a filled slot from an empty one whose stored colour is the same
        // window colour.
        ini.WriteInteger(QStringLiteral("Palette"), QStringLiteral("FarbeGes%1").arg(n),
                         filled ? 1 : 0);
    }
    // All 32 keys land together or not at all.
    ini.UpdateFile();
}
