/*
 * Copies the board's 16 slots, the mark, and the marker's pen and visibility into a BoardSnapshot,
 * and writes them back. Restoring sets each slot's frame and face colours and its cover, places
 * the marker from the marked slot's frame, and ends with SchemeChanged.
 */
#include "board/boardsnapshot.h"

#include "main/app.h"

BoardSnapshot CaptureBoard(const TForm1 &form)
{
    BoardSnapshot snapshot;
    for (int n = 1; n <= 16; ++n) {
        SlotState &slot = snapshot.slotStates[n - 1];
        // A slot counts as filled when its cover, layer 3, is hidden.
        slot.filled = form.Element(3, n)->isHidden();
        slot.frame = form.Element(1, n)->BrushColor();
        slot.face = form.Element(2, n)->BrushColor();
    }
    snapshot.mark = Marke;
    snapshot.markerStyle = form.Shape1->Pen().Style;
    snapshot.markerWidth = form.Shape1->Pen().Width;
    snapshot.markerShown = !form.Shape1->isHidden();
    return snapshot;
}

void RestoreBoard(TForm1 &form, const BoardSnapshot &snapshot)
{
    for (int n = 1; n <= 16; ++n) {
        const SlotState &slot = snapshot.slotStates[n - 1];
        form.Element(1, n)->SetBrushColor(slot.frame);
        form.Element(2, n)->SetBrushColor(slot.face);
        // This is the inverse of the capture: a filled slot hides its cover.
        form.Element(3, n)->setVisible(!slot.filled);
    }
    Marke = snapshot.mark;
    form.Shape1->SetPenStyle(snapshot.markerStyle, snapshot.markerWidth);
    // Taken from the frame now, so the marker is right after the window was resized.
    const TShape *frame = form.Element(1, Marke);
    // The marker sits 2 pixels above and to the left of the frame's corner.
    form.Shape1->move(frame->x() - 2, frame->y() - 2);
    form.Shape1->setVisible(snapshot.markerShown);
    // SchemeChanged is called last, once every element and the marker are in their restored state.
    form.SchemeChanged();
}
