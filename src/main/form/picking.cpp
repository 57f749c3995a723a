/*
 * Turns pointer moves on the picture into the preview colour, presses into picks and board clicks
 * into a new mark; each pick and slot click is one undoable step through SchemeStep.
 */
#include "board/schemehistory.h"
#include "main/form/tform1.h"
#include "picture/view/timage.h"
#include "platform/tshape.h"

void TForm1::Image1MouseMove(int X, int Y)
{
    if (!GrafikGeladen)
        return;
    Board->Fill(SwatchBoard::kPreview, FromQRgb(Image1->sampledPixel(X, Y)));
}

void TForm1::Image1MouseDown(int X, int Y)
{
    // Picks even before a picture is loaded: the blank picture gives white.
    PickColour(FromQRgb(Image1->sampledPixel(X, Y)));
}

void TForm1::PickColour(TColor c)
{
    const SchemeStep step(*Board, History);
    Board->Fill(Marke, c);
    Marke = Marke + 1;
    Markierung();
}

void TForm1::FarbschemaClick(TShape *sender)
{
    const SchemeStep step(*Board, History);
    // The clicked slot becomes the mark and gets the solid two-pixel frame, not the dotted one
    // that follows picks.
    Marke = SwatchBoard::SlotOf(sender);
    Markierung2();
}

void TForm1::Markierung()
{
    Board->PlaceMarker(psDot, 1);
}

void TForm1::Markierung2()
{
    Board->PlaceMarker(psSolid, 2);
}
