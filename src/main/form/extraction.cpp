#include "board/boardsnapshot.h"
#include "board/schemehistory.h"
#include "board/shading.h"
#include "main/app.h"
#include "picture/extract/extractiontask.h"
#include "picture/picturenavigator.h"
#include "picture/timage.h"
#include "picture/zoomlabel.h"
#include "platform/handlerguard.h"
#include "platform/tshape.h"
#include "scheme/schemeexporter.h"

namespace {

int EmptySlotCount(const TForm1 &form)
{
    return 16 - int(FilledSlots(form).size());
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
        Navigator1->label()->showText(QStringLiteral("Keine Grafik geladen"));
        return;
    }
    const int empty = EmptySlotCount(*this);
    if (empty == 0) {
        Navigator1->label()->showText(QStringLiteral("Kein Farbfeld frei"));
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
            for (const SchemeEntry &entry : FilledSlots(*this))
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
    for (const SchemeEntry &entry : FilledSlots(*this))
        fixed.append(ToQColor(entry.colour).rgb());
    Extraction1->Start(Image1->picture(), area, fixed, empty);
}

// The colours go into the empty slots in slot order, as a run of picks would put them.
void TForm1::FillEmptySlots(const QList<TColor> &colours)
{
    const SchemeStep step(*this);
    qsizetype next = 0;
    for (int n = 1; n <= 16 && next < colours.size(); ++n) {
        if (Element(3, n)->isHidden())
            continue;
        const TColor c = colours[next++];
        Element(3, n)->hide();
        Element(1, n)->SetBrushColor(FarbeAbstufen(c, -15));
        Element(2, n)->SetBrushColor(c);
        Marke = n + 1;
    }
    if (next > 0)
        Markierung();
    const int empty = EmptySlotCount(*this);
    if (empty > 0)
        Navigator1->label()->showText(
            QStringLiteral("Das Bild gibt nur %1 weitere Farben her").arg(next));
}
