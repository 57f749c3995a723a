#include "board/schemehistory.h"
#include "main/form/tform1.h"
#include "platform/tshape.h"

void TForm1::FormKeyDown(int key)
{
    if (key == Qt::Key_Delete &&
        dialogs().Confirm(QStringLiteral("Wollen Sie den markierten Eintrag löschen?"))) {
        // Deleting an empty slot changes nothing, so it leaves no step to take back.
        const SchemeStep step(*Board, History);
        Board->Empty(Marke);
    }
    // Every key, whatever the answer, turns a selection back into the auto-advance mark.
    Shape1->SetPenStyle(psDot, 1);
}

void TForm1::ToolButton9Click()
{
    const SchemeStep step(*Board, History);
    for (int i = 1; i < SwatchBoard::kSlotCount; ++i) {
        if (Board->IsFilled(i))
            continue;
        for (int j = i + 1; j <= SwatchBoard::kSlotCount; ++j) {
            if (!Board->IsFilled(j))
                continue;
            // The slot moved down becomes the next gap, so one pass keeps the order.
            Board->SetSlot(i, Board->Slot(j));
            Board->Empty(j);
            break;
        }
    }
}
