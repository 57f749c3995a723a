/*
 * Holds one instance of each exporter and maps the save dialog's filter index, or a file name's
 * suffix, to one of them.
 */
#include "scheme/schemeformats.h"

#include "board/swatchboard.h"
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

SchemeEntries FilledSlots(const SwatchBoard &board)
{
    SchemeEntries entries;
    for (const int n : board.FilledSlots())
        entries.append({n, board.Colour(n)});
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
    // Index 1 is the palette file, and indices 2 to 6 map to Exporters[0] to [4], so 3 gives the
    // ASE exporter. Indices 0, 1 and 7 or above give nullptr.
    if (filterIndex >= 2 && filterIndex - 2 < int(Exporters.size()))
        return Exporters[filterIndex - 2];
    return nullptr;
}

const SchemeExporter *ExporterForSuffix(const QString &fileName)
{
    // The suffix is the text after the last dot, so "a.tar.gpl" gives "gpl". A name without a dot
    // gives an empty suffix, which matches no exporter.
    const QString suffix = QFileInfo(fileName).suffix();
    for (const SchemeExporter *exporter : Exporters) {
        if (suffix.compare(exporter->Suffix(), Qt::CaseInsensitive) == 0)
            return exporter;
    }
    return nullptr;
}

bool EntryReplacesFile(int filterIndex)
{
    return ExporterFor(filterIndex) != nullptr;
}
