#include "main/form/tform1.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "scheme/tempfolder.h"

void TForm1::ToolButton5Click()
{
    if (!GrafikGeladen && !SchemeOpened)
        return;
    if (TintoraPfad.isEmpty()) {
        dialogs().ShowMessage(
            QStringLiteral("Der Pfad zu Korvalin Tintora wurde bislang nicht angegeben.\r\n\r\n"
                           "Bitte geben Sie den Pfad nun an."));
        if (OpenDialog1.Execute(dialogs()))
            TintoraPfad = OpenDialog1.FileName;
    }
    if (TintoraPfad.isEmpty())
        return;

    // Written into the folder that was checked, through its descriptor: by its name the
    // palette could end up wherever a folder on the way had been swapped to meanwhile.
    const HeldFolder folder = TempPaletteFolder();
    const QString palette = folder.FilePath(TempPaletteName());
    TIniFile ini(folder, TempPaletteName());
    PaletteSpeichern(ini);
    // A path that fails to start is forgotten, so that the next use asks again instead
    // of failing for ever; the launcher's own message says why when it knows.
    const QString program = TintoraPfad;
    bool started = false;
    try {
        started = services_.startProgram(program, palette);
    } catch (const EImgError &) {
        TintoraPfad.clear();
        throw;
    }
    if (!started) {
        TintoraPfad.clear();
        throw EImgError(
            QStringLiteral("Korvalin Tintora konnte nicht gestartet werden: %1").arg(program));
    }
}
