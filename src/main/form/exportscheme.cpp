#include "main/form/tform1.h"
#include "platform/error.h"
#include "platform/safefile.h"
#include "scheme/schemeexporter.h"
#include "scheme/schemeformats.h"

#include <QFileInfo>

bool TForm1::ExportScheme(const QString &fileName, int filterIndex)
{
    const SchemeExporter *exporter = ExporterFor(filterIndex);
    if (!exporter)
        return false;
    // Written as palette files are: complete or not at all, never through a planted link.
    const QString reason = ReplaceFileContents(
        fileName, exporter->Render(FilledSlots(*Board), QFileInfo(fileName).completeBaseName()));
    if (!reason.isEmpty())
        throw CannotWriteError(fileName, reason);
    return true;
}
