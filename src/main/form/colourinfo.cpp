/*
 * Creates the colour-information window on first request, placed where it was last left, and from
 * then on hands it the whole scheme at each board change, one entry per slot.
 */
#include "board/swatchboard.h"
#include "main/form/tform1.h"
#include "scheme/info/colourinfowindow.h"
#include "scheme/schemeexporter.h"

void TForm1::ShowColourInfo()
{
    if (!colourInfo_) {
        colourInfo_ = new ColourInfoWindow(this);
        colourInfo_->Place(colourInfoPlacement_);
        // Fills the new window at once, since SchemeChanged does nothing while no window exists.
        SchemeChanged();
    }
    colourInfo_->show();
    colourInfo_->raise();
    colourInfo_->activateWindow();
}

void TForm1::SchemeChanged()
{
    if (!colourInfo_)
        return;
    // Slots without a colour stay unset, so the window gets the empty ones as well.
    QList<std::optional<TColor>> scheme(SwatchBoard::kSlotCount);
    for (const SchemeEntry &entry : FilledSlots(*Board))
        scheme[entry.slot - 1] = entry.colour;
    colourInfo_->SetScheme(scheme);
}
