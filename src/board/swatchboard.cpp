/*
 * Builds and drives the swatch board: three layers of 17 rectangles each, placed in a four-by-four
 * grid plus a wide preview, and a marker frame that follows the global Marke. A slot's state is
 * read straight from its widgets. SetSlot and Empty compare the old state with the new before
 * writing, and emit Changed only for real changes outside the preview. Capture and Restore turn
 * the board into a snapshot and back for undo. SlotOf and Of lead from any element back to its
 * number, its layer and its board, through object names and the widget tree.
 */
#include "board/swatchboard.h"

#include "board/shading.h"
#include "platform/anchors.h"

#include <QRegularExpression>

// The global mark. PlaceMarker wraps it from 17 back to 1, and Capture and Restore carry it in
// every snapshot.
int Marke = 1;

namespace {

// Where one layer's rectangles go. The cover is the largest at 61 px, so it covers both the frame
// and the face.
struct LayerGeometry {
    int baseLeft;
    int firstTop;
    int size;
    int previewTop;
    int previewWidth;
    int previewHeight;
};

// Frame, colour face and cover; the running left starts one step before the first column.
constexpr LayerGeometry kLayers[3] = {
    {300, 150, 56, 44, 236, 80},
    {303, 153, 51, 47, 231, 75},
    {298, 148, 61, 44, 245, 81},
};
// The distance between columns and between rows. The running left is advanced before each slot, so
// the first column lands at baseLeft + 60; frame 1, for example, sits at (360, 150).
constexpr int kStep = 60;

QString ElementName(int layer, int number)
{
    return QStringLiteral("Farbschema%1_%2").arg(layer).arg(number);
}

} // namespace

SwatchBoard::SwatchBoard(QWidget *window) : QObject(window)
{}

void SwatchBoard::Build(TShape *marker)
{
    auto *window = static_cast<QWidget *>(parent());
    marker_ = marker;
    // Made once from the window colour: it does not follow later changes to the palette.
    const TColor border = FarbeAbstufen(clBtnFace, -50);

    for (int layer = kFrame; layer <= kCover; ++layer) {
        const LayerGeometry &g = kLayers[layer - 1];
        int left = g.baseLeft;
        int top = g.firstTop;
        for (int n = 1; n <= kPreview; ++n) {
            // Slots 5, 9 and 13 begin new rows of four. Frame slot 5 gets top 150 + 60 = 210, and
            // left resets to 300 and then advances to 360.
            if (n == 5 || n == 9 || n == 13) {
                top += kStep;
                left = g.baseLeft;
            }
            auto *shape = new TShape(window);
            // Only the frame draws an outline; the face and the cover show only their brush.
            shape->SetPenStyle(layer == kFrame ? psSolid : psClear, 1);
            if (layer == kCover)
                shape->SetBrushColor(clBtnFace);
            shape->SetPenColor(border);
            // The preview leaves the grid. It sits at baseLeft + 60 in a band above the first row;
            // the frame, for example, is at (360, 44) with a size of 236×80.
            if (n == kPreview) {
                shape->setGeometry(g.baseLeft + kStep, g.previewTop, g.previewWidth,
                                   g.previewHeight);
            } else {
                left += kStep;
                shape->setGeometry(left, top, g.size, g.size);
            }
            SetAnchors(shape, akTop | akRight);
            // Only the frames and faces of slots 1-16 forward presses through Pressed. Covers and
            // the preview do not.
            if (layer != kCover && n != kPreview)
                connect(shape, &TShape::MouseDown, this, &SwatchBoard::Pressed);
            shape->setObjectName(ElementName(layer, n));
            shape->show();
            // Stored from zero, while layers and numbers count from 1 everywhere else.
            elements_[layer - 1][n - 1] = shape;
        }
    }
}

TShape *SwatchBoard::Element(int layer, int number) const
{
    // Nothing checks the range here: layer must be 1-3 and number 1-17.
    return elements_[layer - 1][number - 1];
}

bool SwatchBoard::IsFilled(int slot) const
{
    return Element(kCover, slot)->isHidden();
}

TColor SwatchBoard::Colour(int slot) const
{
    return Element(kFace, slot)->BrushColor();
}

void SwatchBoard::Fill(int slot, TColor colour)
{
    // The frame layer takes a colour 15 % toward black, which shows as a darker border around the
    // face.
    SetSlot(slot, {true, FarbeAbstufen(colour, -15), colour});
}

void SwatchBoard::Empty(int slot)
{
    // Read before the cover is shown, so emptying an already empty slot emits nothing. Its colours
    // stay underneath the cover.
    const bool changed = IsFilled(slot);
    Element(kCover, slot)->show();
    if (changed && slot != kPreview)
        emit Changed();
}

SlotState SwatchBoard::Slot(int slot) const
{
    return {IsFilled(slot), Element(kFrame, slot)->BrushColor(), Colour(slot)};
}

void SwatchBoard::SetSlot(int slot, const SlotState &state)
{
    // Compared before anything is written, so Restore, which sets every slot, emits Changed only
    // for slots that really differ.
    const bool changed = Slot(slot) != state;
    // The cover first, in the order a pick has always changed the elements.
    Element(kCover, slot)->setVisible(!state.filled);
    Element(kFrame, slot)->SetBrushColor(state.frame);
    Element(kFace, slot)->SetBrushColor(state.face);
    if (changed && slot != kPreview)
        emit Changed();
}

QList<int> SwatchBoard::FilledSlots() const
{
    QList<int> filled;
    for (int n = 1; n <= kSlotCount; ++n) {
        if (IsFilled(n))
            filled.append(n);
    }
    return filled;
}

void SwatchBoard::PlaceMarker(TPenStyle style, int width)
{
    // After a pick into slot 16 raises Marke to 17, the marker returns to slot 1.
    if (Marke == kPreview)
        Marke = 1;
    marker_->SetPenStyle(style, width);
    marker_->show();
    MoveMarkerToMark();
}

void SwatchBoard::MoveMarkerToMark()
{
    // The marker sits 2 px up and left of the marked slot's frame. Its place is read from
    // the frame each time, so it is right after the window has been resized.
    const TShape *frame = Element(kFrame, Marke);
    marker_->move(frame->x() - 2, frame->y() - 2);
}

BoardSnapshot SwatchBoard::Capture() const
{
    BoardSnapshot snapshot;
    for (int n = 1; n <= kSlotCount; ++n)
        snapshot.slotStates[n - 1] = Slot(n);
    snapshot.mark = Marke;
    snapshot.markerStyle = marker_->Pen().Style;
    snapshot.markerWidth = marker_->Pen().Width;
    snapshot.markerShown = !marker_->isHidden();
    return snapshot;
}

void SwatchBoard::Restore(const BoardSnapshot &snapshot)
{
    for (int n = 1; n <= kSlotCount; ++n)
        SetSlot(n, snapshot.slotStates[n - 1]);
    // Marke is set before MoveMarkerToMark, which reads it. Visibility comes last, so a hidden
    // marker still moves to its slot.
    Marke = snapshot.mark;
    marker_->SetPenStyle(snapshot.markerStyle, snapshot.markerWidth);
    MoveMarkerToMark();
    marker_->setVisible(snapshot.markerShown);
}

int SwatchBoard::SlotOf(const QObject *element, int *layer)
{
    // Static, so the pattern is compiled only once. The anchors demand the whole name, so
    // "Farbschema1_3x" does not match.
    static const QRegularExpression pattern(QStringLiteral("^Farbschema([123])_(\\d+)$"));
    const QRegularExpressionMatch match =
        element ? pattern.match(element->objectName()) : QRegularExpressionMatch();
    const int number = match.hasMatch() ? match.captured(2).toInt() : 0;
    // Numbers outside 1-17, such as in "Farbschema2_18", give 0 and layer 0.
    const bool known = number >= 1 && number <= kPreview;
    if (layer)
        *layer = known ? match.captured(1).toInt() : 0;
    return known ? number : 0;
}

SwatchBoard *SwatchBoard::Of(const QWidget *element)
{
    // Works because the constructor makes the window the board's QObject parent, so the board is
    // among the window's direct children.
    const QWidget *window = element ? element->parentWidget() : nullptr;
    return window ? window->findChild<SwatchBoard *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}
