#include "board/schemehistory.h"
#include "board/swatchboard.h"
#include "main/form/tform1.h"
#include "picture/extract/extractiontask.h"
#include "picture/view/picturenavigator.h"
#include "picture/view/timage.h"
#include "picture/view/zoomlabel.h"
#include "platform/handlerguard.h"
#include "scheme/schemeexporter.h"

namespace {

int EmptySlotCount(const SwatchBoard &board)
{
    return SwatchBoard::kSlotCount - int(board.FilledSlots().size());
}

} // namespace

void TForm1::ExtractScheme()
{
    StartExtraction(QRect());
}

void TForm1::ExtractVisibleScheme()
{
    const QRect visible = Navigator1->visiblePictureRect();
    // Nothing of the picture in view: the whole of it, rather than no colours at all.
    StartExtraction(visible.isEmpty() ? QRect() : visible);
}

void TForm1::StartExtraction(QRect area)
{
    if (!GrafikGeladen) {
        Navigator1->label()->ShowText(QStringLiteral("Keine Grafik geladen"));
        return;
    }
    // What shows is not yet the picture the colours would come from.
    if (Image1->ShowsFirstRows()) {
        Navigator1->label()->ShowText(QStringLiteral("Die Grafik wird noch geladen"));
        return;
    }
    const int empty = EmptySlotCount(*Board);
    if (empty == 0) {
        Navigator1->label()->ShowText(QStringLiteral("Kein Farbfeld frei"));
        return;
    }
    if (!Extraction1) {
        Extraction1 = new ExtractionTask(this);
        connect(Extraction1, &ExtractionTask::finished, this, [this](const QList<QRgb> &found) {
            // Another picture came meanwhile: its colours were not asked for.
            if (Extraction1->Picture().cacheKey() != Image1->picture().cacheKey())
                return;
            // Picks made meanwhile keep their colours, and no colour is there twice.
            QList<TColor> taken, colours;
            for (const SchemeEntry &entry : FilledSlots(*Board))
                taken.append(entry.colour);
            for (QRgb c : found) {
                if (!taken.contains(FromQRgb(c)))
                    colours.append(FromQRgb(c));
            }
            RunHandler(dialogs(), [&] { FillEmptySlots(colours); });
        });
    }
    if (Extraction1->IsRunning())
        return;
    QList<QRgb> fixed;
    for (const SchemeEntry &entry : FilledSlots(*Board))
        fixed.append(ToQColor(entry.colour).rgb());
    Extraction1->Start(Image1->picture(), area, fixed, empty);
}

// The colours go into the empty slots in slot order, as a run of picks would put them.
void TForm1::FillEmptySlots(const QList<TColor> &colours)
{
    const SchemeStep step(*Board, History);
    qsizetype next = 0;
    for (int n = 1; n <= SwatchBoard::kSlotCount && next < colours.size(); ++n) {
        if (Board->IsFilled(n))
            continue;
        Board->Fill(n, colours[next++]);
        Marke = n + 1;
    }
    if (next > 0)
        Markierung();
    const int empty = EmptySlotCount(*Board);
    if (empty > 0)
        Navigator1->label()->ShowText(
            QStringLiteral("Das Bild gibt nur %1 weitere Farben her").arg(next));
}
