#include "board/schemehistory.h"
#include "board/shading.h"
#include "main/app.h"
#include "picture/timage.h"
#include "platform/tshape.h"

namespace {

// The marker sits 2 px up and left of the marked slot's frame. Its place is read from
// the frame each time, so it is right after the window has been resized.
void PlaceMarker(TForm1 &form, TPenStyle style, int width)
{
    if (Marke == 17)
        Marke = 1;
    form.Shape1->SetPenStyle(style, width);
    form.Shape1->show();
    const TShape *frame = form.Element(1, Marke);
    form.Shape1->move(frame->x() - 2, frame->y() - 2);
}

} // namespace

void TForm1::Image1MouseMove(int X, int Y)
{
    if (!GrafikGeladen)
        return;
    const TColor c = FromQRgb(Image1->sampledPixel(X, Y));
    Element(3, 17)->hide();
    Element(1, 17)->SetBrushColor(FarbeAbstufen(c, -15));
    Element(2, 17)->SetBrushColor(c);
}

void TForm1::Image1MouseDown(int X, int Y)
{
    // Picks even before a picture is loaded: the blank picture gives white.
    PickColour(FromQRgb(Image1->sampledPixel(X, Y)));
}

void TForm1::PickColour(TColor c)
{
    const SchemeStep step(*this);
    const int n = Marke;
    Element(3, n)->hide();
    Element(1, n)->SetBrushColor(FarbeAbstufen(c, -15));
    Element(2, n)->SetBrushColor(c);
    Marke = Marke + 1;
    Markierung();
}

void TForm1::FarbschemaClick(TShape *sender)
{
    const SchemeStep step(*this);
    // The slot number follows the 12-character prefix "Farbschema1_" or "Farbschema2_".
    Marke = sender->objectName().mid(12).toInt();
    Markierung2();
}

void TForm1::Markierung()
{
    PlaceMarker(*this, psDot, 1);
}

void TForm1::Markierung2()
{
    PlaceMarker(*this, psSolid, 2);
}
