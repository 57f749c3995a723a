#include "main/app.h"
#include "scheme/info/colourinfowindow.h"
#include "scheme/schemeexporter.h"

void TForm1::ShowColourInfo()
{
    if (!colourInfo_) {
        colourInfo_ = new ColourInfoWindow(this);
        colourInfo_->Place(colourInfoPlacement_);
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
    QList<std::optional<TColor>> scheme(16);
    for (const SchemeEntry &entry : FilledSlots(*this))
        scheme[entry.slot - 1] = entry.colour;
    colourInfo_->SetScheme(scheme);
}
