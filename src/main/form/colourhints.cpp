#include "board/colourtext.h"
#include "main/form/tform1.h"
#include "platform/tshape.h"

#include <QClipboard>
#include <QGuiApplication>

QString TForm1::HintAt(const QWidget *control) const
{
    // Frames and faces show a hint only while they are seen: a slot's or the preview's
    // cover lies on top of them otherwise and has no hint.
    int layer = 0;
    const int number = SwatchBoard::SlotOf(control, &layer);
    if (layer != SwatchBoard::kFrame && layer != SwatchBoard::kFace)
        return {};
    return ColourHint(Board->Colour(number));
}

void TForm1::CopyMarkedColour()
{
    if (!Board->IsFilled(Marke))
        return;
    QGuiApplication::clipboard()->setText(ColourHexText(Board->Colour(Marke)));
}
