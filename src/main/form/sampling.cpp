#include "main/form/tform1.h"
#include "picture/view/picturenavigator.h"
#include "picture/view/timage.h"
#include "picture/view/zoomlabel.h"
#include "platform/inifile.h"

#include <QKeyEvent>

namespace {
// Keys of the program's own in the settings file's section; the design's reader passes
// over them.
const QString SampleSizeKey = QStringLiteral("Probe");
const QString SampleModeKey = QStringLiteral("ProbeArt");
} // namespace

bool TForm1::SampleKeyDown(const QKeyEvent &key)
{
    AreaSampler sampler = Image1->sampler();
    if (!sampler.HandleKey(key.key(), key.modifiers()))
        return false;
    Image1->setSampler(sampler);
    Navigator1->label()->ShowText(sampler.Text());
    // The preview shows the new sample at once, without waiting for the pointer to move.
    Image1->repeatPointerMove();
    return true;
}

void TForm1::ReadSampleSettings(const TIniFile &ini, const QString &section)
{
    Image1->setSampler(
        AreaSampler::FromSettings(ini.ReadString(section, SampleSizeKey, QString()),
                                  ini.ReadString(section, SampleModeKey, QString())));
}

void TForm1::WriteSampleSettings(TIniFile &ini, const QString &section)
{
    // Whoever never changes the sample keeps the file exactly as the design writes it.
    const AreaSampler &sampler = Image1->sampler();
    if (sampler.IsDefault() && ini.ReadString(section, SampleSizeKey, QString()).isEmpty() &&
        ini.ReadString(section, SampleModeKey, QString()).isEmpty())
        return;
    ini.WriteString(section, SampleSizeKey, sampler.SizeSetting());
    ini.WriteString(section, SampleModeKey, sampler.ModeSetting());
}
