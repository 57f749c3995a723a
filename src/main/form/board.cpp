#include "board/boardaccessible.h"
#include "main/form/tform1.h"
#include "platform/handlerguard.h"
#include "platform/scrollbox.h"
#include "platform/toolbar.h"
#include "platform/tshape.h"

void TForm1::BuildBoard()
{
    Board->Build(Shape1);
    connect(Board, &SwatchBoard::Pressed, this,
            [this](TShape *sender) { RunHandler(dialogs(), [&] { FarbschemaClick(sender); }); });

    // The picture box, the toolbar and the help panel always lie above the board.
    ScrollBox1->raise();
    ToolBar1->raise();
    if (Panel1)
        Panel1->raise();
    AnnounceBoardChanges(*Board);
}
