#pragma once

#include "board/boardsnapshot.h"
#include "platform/tcolor.h"
#include "platform/tshape.h"

#include <QList>
#include <QObject>
#include <array>

class QWidget;

extern int Marke; // the slot (1-16) the next pick fills

// The colour scheme: 16 slots and the preview, each drawn by three stacked rectangles
// (frame, colour face, cover), and the marker around the marked slot. A slot is filled
// while its cover is hidden; an emptied slot keeps its colours underneath. The elements
// keep the design's object names "FarbschemaL_N", since tests and screen readers find
// them by name; the program itself reaches them through this class.
class SwatchBoard : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 16;
    static constexpr int kPreview = 17;
    static constexpr int kFrame = 1;
    static constexpr int kFace = 2;
    static constexpr int kCover = 3;

    // Give it the window as parent, so its elements can find it.
    explicit SwatchBoard(QWidget *window);

    // Creates the 51 elements on the window, layer by layer, in the design's places, and
    // takes the window's marker. Called once.
    void Build(TShape *marker);

    // An element by layer (kFrame, kFace, kCover) and number (1-16, kPreview).
    TShape *Element(int layer, int number) const;
    TShape *Marker() const { return marker_; }

    bool IsFilled(int slot) const;
    TColor Colour(int slot) const;
    // Fills the slot (or the preview) with colour, its frame a shade darker.
    void Fill(int slot, TColor colour);
    void Empty(int slot);
    SlotState Slot(int slot) const;
    void SetSlot(int slot, const SlotState &state);
    QList<int> FilledSlots() const;

    // Shows the marker around slot Marke; Marke wraps from past the last slot to 1.
    void PlaceMarker(TPenStyle style, int width);

    BoardSnapshot Capture() const;
    void Restore(const BoardSnapshot &snapshot);

    // The number (1-16, kPreview) of a board element, and its layer through `layer`;
    // 0 for anything else.
    static int SlotOf(const QObject *element, int *layer = nullptr);
    // The board an element belongs to: a child of the element's window.
    static SwatchBoard *Of(const QWidget *element);

signals:
    // A slot's colour or filled state changed; the preview does not count.
    void Changed();
    // A slot's frame or face was pressed.
    void Pressed(TShape *sender);

private:
    void MoveMarkerToMark();

    std::array<std::array<TShape *, kPreview>, kCover> elements_{};
    TShape *marker_ = nullptr;
};
