#include "board/boardaccessible.h"
#include "board/shading.h"
#include "main/form/tform1.h"
#include "platform/anchors.h"
#include "platform/handlerguard.h"
#include "platform/scrollbox.h"
#include "platform/toolbar.h"
#include "platform/tshape.h"

namespace {

struct LayerGeometry {
    int baseLeft;
    int firstTop;
    int size;
    int previewTop;
    int previewWidth;
    int previewHeight;
};

// Frame, colour face and cover; the running left starts one step before the first column.
constexpr LayerGeometry Layers[3] = {
    {300, 150, 56, 44, 236, 80},
    {303, 153, 51, 47, 231, 75},
    {298, 148, 61, 44, 245, 81},
};
constexpr int Step = 60;

} // namespace

void TForm1::BuildBoard()
{
    // Made once from the window colour: it does not follow later changes to the palette.
    const TColor border = FarbeAbstufen(clBtnFace, -50);

    for (int layer = 1; layer <= 3; ++layer) {
        const LayerGeometry &g = Layers[layer - 1];
        int left = g.baseLeft;
        int top = g.firstTop;
        for (int n = 1; n <= 17; ++n) {
            if (n == 5 || n == 9 || n == 13) {
                top += Step;
                left = g.baseLeft;
            }
            auto *shape = new TShape(this);
            shape->SetPenStyle(layer == 1 ? psSolid : psClear, 1);
            if (layer == 3)
                shape->SetBrushColor(clBtnFace);
            shape->SetPenColor(border);
            if (n == 17) {
                shape->setGeometry(g.baseLeft + Step, g.previewTop, g.previewWidth,
                                   g.previewHeight);
            } else {
                left += Step;
                shape->setGeometry(left, top, g.size, g.size);
            }
            SetAnchors(shape, akTop | akRight);
            if (layer != 3 && n != 17)
                connect(shape, &TShape::MouseDown, this, [this](TShape *sender) {
                    RunHandler(dialogs(), [&] { FarbschemaClick(sender); });
                });
            shape->setObjectName(QStringLiteral("Farbschema%1_%2").arg(layer).arg(n));
            shape->show();
        }
    }

    // The picture box, the toolbar and the help panel always lie above the board.
    ScrollBox1->raise();
    ToolBar1->raise();
    Panel1->raise();
    AnnounceBoardChanges(this);
}
