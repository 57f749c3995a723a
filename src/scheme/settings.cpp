/*
 * Reads and writes the form's remembered paths and sample settings in the "Data" section of the
 * settings file.
 */
#include "main/app.h"
#include "platform/inifile.h"
#include "scheme/settingslocation.h"

namespace {
const QString Section = QStringLiteral("Data");
}

void TForm1::ReadSettings()
{
    const TIniFile ini(services_.settingsPath);
    // A missing key leaves the path empty.
    TintoraPfad = ini.ReadString(Section, QStringLiteral("TNO"), QString());
    OpenPictureDialog1.InitialDir = ini.ReadString(Section, QStringLiteral("OPfad"), QString());
    dlSave.InitialDir = ini.ReadString(Section, QStringLiteral("SPfad"), QString());
    ReadSampleSettings(ini, Section);
}

void TForm1::FormClose()
{
    // Only the folder of the last chosen file is stored, so the dialog opens in that folder next
    // time.
    const QString pictureFolder = FolderOfFileName(OpenPictureDialog1.FileName);
    const QString saveFolder = FolderOfFileName(dlSave.FileName);
    TIniFile ini(services_.settingsPath);
    ini.WriteString(Section, QStringLiteral("TNO"), TintoraPfad);
    ini.WriteString(Section, QStringLiteral("OPfad"), pictureFolder);
    ini.WriteString(Section, QStringLiteral("SPfad"), saveFolder);
    WriteSampleSettings(ini, Section);
    // This is called last, once every key has been written.
    ini.UpdateFile();
}
