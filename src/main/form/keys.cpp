#include "board/schemehistory.h"
#include "main/form/tform1.h"
#include "platform/tshape.h"

void TForm1::FormKeyDown(int key)
{
    if (key == Qt::Key_Delete &&
        dialogs().Confirm(QStringLiteral("Wollen Sie den markierten Eintrag löschen?"))) {
        // Deleting an empty slot changes nothing, so it leaves no step to take back.
        const SchemeStep step(*this);
        Element(3, Marke)->show();
    }
    // Every key, whatever the answer, turns a selection back into the auto-advance mark.
    Shape1->SetPenStyle(psDot, 1);
}

void TForm1::ToolButton9Click()
{
    const SchemeStep step(*this);
    auto filled = [this](int slot) { return Element(3, slot)->isHidden(); };
    for (int i = 1; i <= 15; ++i) {
        if (filled(i))
            continue;
        for (int j = i + 1; j <= 16; ++j) {
            if (!filled(j))
                continue;
            // The slot moved down becomes the next gap, so one pass keeps the order.
            Element(1, i)->SetBrushColor(Element(1, j)->BrushColor());
            Element(2, i)->SetBrushColor(Element(2, j)->BrushColor());
            Element(3, i)->hide();
            Element(3, j)->show();
            break;
        }
    }
}
