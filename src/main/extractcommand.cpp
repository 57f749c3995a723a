#include "main/extractcommand.h"

#include "main/commandline.h"
#include "picture/extract/paletteextractor.h"
#include "picture/sandbox/isolateddecode.h"
#include "platform/error.h"
#include "platform/handlerguard.h"
#include "platform/safefile.h"
#include "scheme/palettefile.h"
#include "scheme/schemeexporter.h"
#include "scheme/schemeformats.h"

#include <QFileInfo>
#include <cstdio>

namespace {

constexpr int kPaletteFileSlots = 16;

// The one place the command decodes: in a decoder process, as "Grafik laden" does.
QImage DecodePicture(const QString &path)
{
    return LoadPictureIsolated(path);
}

void Complain(const QString &message)
{
    std::fputs((QStringLiteral("imgpicker: ") + message + QLatin1Char('\n')).toLocal8Bit(), stderr);
}

void WriteOutput(const QString &fileName, SchemeEntries entries)
{
    if (QFileInfo(fileName).suffix().compare(QLatin1String("tno"), Qt::CaseInsensitive) == 0) {
        if (entries.size() > kPaletteFileSlots) {
            Complain(QStringLiteral("Eine .tno-Datei fasst %1 Farben; geschrieben sind die "
                                    "ersten %1 von %2.")
                         .arg(kPaletteFileSlots)
                         .arg(entries.size()));
            entries.resize(kPaletteFileSlots);
        }
        WritePaletteFile(fileName, entries);
        return;
    }
    const SchemeExporter *exporter = ExporterForSuffix(fileName);
    const QString reason = ReplaceFileContents(
        fileName, exporter->Render(entries, QFileInfo(fileName).completeBaseName()));
    if (!reason.isEmpty())
        throw CannotWriteError(fileName, reason);
}

} // namespace

int RunExtractCommand(const CommandLine &commandLine)
{
    const std::optional<QString> error = CaughtError([&] {
        const QList<QRgb> colours = PaletteExtractor::Extract(DecodePicture(commandLine.file()),
                                                              QRect(), {}, commandLine.colours());
        SchemeEntries entries;
        for (QRgb c : colours)
            entries.append({int(entries.size()) + 1, FromQRgb(c)});
        if (commandLine.output().isEmpty()) {
            std::fputs(TxtExporter().Render(entries, {}).constData(), stdout);
            std::fflush(stdout);
        } else {
            WriteOutput(commandLine.output(), entries);
        }
    });
    if (!error)
        return 0;
    Complain(ErrorBoxText(*error));
    return 1;
}
