#include "scheme/schemeformats.h"

#include "main/app.h"
#include "platform/error.h"
#include "platform/safefile.h"
#include "platform/tshape.h"
#include "scheme/schemeexporter.h"

#include <QFileInfo>
#include <array>

namespace {

const GplExporter gpl;
const AseExporter ase;
const SocExporter soc;
const CssExporter css;
const TxtExporter txt;

// In the order of the save dialog's entries after the palette file.
const std::array<const SchemeExporter *, 5> Exporters = {&gpl, &ase, &soc, &css, &txt};

} // namespace

SchemeEntries FilledSlots(const TForm1 &form)
{
    SchemeEntries entries;
    for (int n = 1; n <= 16; ++n) {
        if (form.Element(3, n)->isHidden())
            entries.append({n, form.Element(2, n)->BrushColor()});
    }
    return entries;
}

QString ExportFilterEntries()
{
    QString entries;
    for (const SchemeExporter *exporter : Exporters)
        entries +=
            QStringLiteral("|%1 (*.%2)|*.%2").arg(exporter->Description(), exporter->Suffix());
    return entries;
}

const SchemeExporter *ExporterFor(int filterIndex)
{
    if (filterIndex >= 2 && filterIndex - 2 < int(Exporters.size()))
        return Exporters[filterIndex - 2];
    return nullptr;
}

bool EntryReplacesFile(int filterIndex)
{
    return ExporterFor(filterIndex) != nullptr;
}

bool TForm1::ExportScheme(const QString &fileName, int filterIndex)
{
    const SchemeExporter *exporter = ExporterFor(filterIndex);
    if (!exporter)
        return false;
    // Written as palette files are: complete or not at all, never through a planted link.
    const QString reason = ReplaceFileContents(
        fileName, exporter->Render(FilledSlots(*this), QFileInfo(fileName).completeBaseName()));
    if (!reason.isEmpty())
        throw CannotWriteError(fileName, reason);
    return true;
}
