/*
 * Reads the settings file when the window is created and writes it when the window closes. It
 * keeps the Tintora path, the two dialogs' last folders, the colour window's placement and the
 * sample settings. All of them share the Data section except the placement, and the writes go
 * through one TIniFile committed by a single UpdateFile.
 */
#include "main/form/tform1.h"
#include "platform/inifile.h"
#include "scheme/info/colourinfowindow.h"
#include "scheme/settingslocation.h"

namespace {
const QString Section = QStringLiteral("Data");

// The "Farbinfo" window's outer position and inner size, in a section of its own that
// the design's own reader never looks at.
const QString ColourInfoSection = QStringLiteral("Farbinfo");
const QString ColourInfoKeys[4] = {QStringLiteral("Links"), QStringLiteral("Oben"),
                                   QStringLiteral("Breite"), QStringLiteral("Hoehe")};

QRect ReadColourInfoPlacement(const TIniFile &ini)
{
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = ini.ReadString(ColourInfoSection, ColourInfoKeys[i], QString()).toInt(&ok);
        // Any key that is missing or not a number gives an empty rectangle for all four, so a
        // partly written placement is never used.
        if (!ok)
            return {};
    }
    return {values[0], values[1], values[2], values[3]};
}

void WriteColourInfoPlacement(TIniFile &ini, const QRect &placement)
{
    const int values[4] = {placement.x(), placement.y(), placement.width(), placement.height()};
    for (int i = 0; i < 4; ++i)
        ini.WriteInteger(ColourInfoSection, ColourInfoKeys[i], values[i]);
}

} // namespace

void TForm1::ReadSettings()
{
    const TIniFile ini(services_.settingsPath);
    TintoraPfad = ini.ReadString(Section, QStringLiteral("TNO"), QString());
    OpenPictureDialog1.InitialDir = ini.ReadString(Section, QStringLiteral("OPfad"), QString());
    dlSave.InitialDir = ini.ReadString(Section, QStringLiteral("SPfad"), QString());
    colourInfoPlacement_ = ReadColourInfoPlacement(ini);
    ReadSampleSettings(ini, Section);
}

void TForm1::FormClose()
{
    // The dialogs' last file names are kept only as their folders, which ReadSettings hands back
    // as each dialog's InitialDir.
    const QString pictureFolder = FolderOfFileName(OpenPictureDialog1.FileName);
    const QString saveFolder = FolderOfFileName(dlSave.FileName);
    TIniFile ini(services_.settingsPath);
    ini.WriteString(Section, QStringLiteral("TNO"), TintoraPfad);
    ini.WriteString(Section, QStringLiteral("OPfad"), pictureFolder);
    ini.WriteString(Section, QStringLiteral("SPfad"), saveFolder);
    // Only a window that was opened in this run has a place worth keeping.
    if (colourInfo_)
        WriteColourInfoPlacement(ini, colourInfo_->Placement());
    WriteSampleSettings(ini, Section);
    // The writes above are committed together here.
    ini.UpdateFile();
}
