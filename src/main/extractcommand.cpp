/*
 * Runs the windowless --extract command. The picture is decoded in an isolated process on a helper
 * thread, while its rows are counted into a colour histogram. The palette extractor then picks the
 * requested number of colours, and they are written to a palette file or printed as text. Any
 * error thrown becomes a message on stderr and exit status 1.
 */
#include "main/extractcommand.h"

#include "main/commandline.h"
#include "picture/decode/loadcontrol.h"
#include "picture/extract/colourhistogram.h"
#include "picture/extract/paletteextractor.h"
#include "picture/sandbox/isolateddecode.h"
#include "platform/error.h"
#include "platform/handlerguard.h"
#include "platform/safefile.h"
#include "scheme/palettefile.h"
#include "scheme/schemeexporter.h"
#include "scheme/schemeformats.h"

#include <QFileInfo>

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// A .tno file holds 16 colours; a longer palette is cut, with a notice.
constexpr int kPaletteFileSlots = 16;

// The one place the command decodes: in a decoder process, as "Grafik laden" does. A
// picture the decoder fills from the top is counted row by row beside its decode, so that
// for a photo the extraction adds little more than the clustering to the decode.
ColourHistogram DecodeAndCount(const QString &path)
{
    PictureLoadControl control;
    std::mutex mutex;
    std::condition_variable changed;
    QImage firstRows, picture;
    bool ended = false;
    std::exception_ptr failure;
    // The loader thread hands over the first decoded rows through the callback, and at the end
    // either the whole picture or the caught exception. Each hand-over happens under the mutex and
    // is followed by a notify.
    std::thread load([&] {
        QImage loaded;
        std::exception_ptr caught;
        try {
            loaded = LoadPictureIsolated(path, &control, [&](QImage rows) {
                const std::lock_guard lock(mutex);
                firstRows = std::move(rows);
                changed.notify_all();
            });
        } catch (...) {
            caught = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        picture = std::move(loaded);
        failure = caught;
        ended = true;
        changed.notify_all();
    });
    QImage counted;
    {
        std::unique_lock lock(mutex);
        // Waits until rows arrive or loading has ended. If loading ends without rows, counted
        // stays null and the whole picture is counted after the join.
        changed.wait(lock, [&] { return ended || !firstRows.isNull(); });
        counted = firstRows;
    }
    ColourHistogram histogram;
    if (!counted.isNull()) {
        // Tells the histogram how many rows it may read: finalRows while decoding, the full height
        // once loading has ended, or -1 when loading failed.
        histogram = ColourHistogram(counted, QRect(), [&] {
            const std::lock_guard lock(mutex);
            if (ended)
                return failure ? -1 : counted.height();
            return control.finalRows.load(std::memory_order_acquire);
        });
    }
    // Joined before any rethrow, so the thread never outlives the locals it captured.
    load.join();
    if (failure)
        std::rethrow_exception(failure);
    return counted.isNull() ? ColourHistogram(picture) : histogram;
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
            // For example, 24 colours written to a .tno file keep the first 16, with the notice
            // "die ersten 16 von 24".
            entries.resize(kPaletteFileSlots);
        }
        WritePaletteFile(fileName, entries);
        return;
    }
    // Any other suffix picks an exporter. CommandLine has already limited the suffixes to the
    // known ones.
    const SchemeExporter *exporter = ExporterForSuffix(fileName);
    const QString reason = ReplaceFileContents(
        fileName, exporter->Render(entries, QFileInfo(fileName).completeBaseName()));
    // An empty reason means the contents were written.
    if (!reason.isEmpty())
        throw CannotWriteError(fileName, reason);
}

} // namespace

int RunExtractCommand(const CommandLine &commandLine)
{
    // Yields a message only when the work inside throws; otherwise it stays empty and the status
    // is 0.
    const std::optional<QString> error = CaughtError([&] {
        const QList<QRgb> colours = PaletteExtractor::Extract(DecodeAndCount(commandLine.file()),
                                                              {}, commandLine.colours());
        SchemeEntries entries;
        for (QRgb c : colours)
            entries.append({int(entries.size()) + 1, FromQRgb(c)});
        if (commandLine.output().isEmpty()) {
            // Without --output, the colours are rendered as text to stdout.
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
