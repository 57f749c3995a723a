#pragma once

#include "platform/tcolor.h"
#include "platform/tshape.h"

#include <array>

// What one slot shows: its cover, and the colours of frame and face even while covered,
// because an emptied slot keeps them underneath.
struct SlotState {
    bool filled = false;
    TColor frame = clWhite;
    TColor face = clWhite;

    friend bool operator==(const SlotState &, const SlotState &) = default;
};

// The whole scheme as the user sees it: the 16 slots, the mark and the marker's look.
// The marker's place is not kept: it always follows the marked slot's frame.
struct BoardSnapshot {
    std::array<SlotState, 16> slotStates{};
    int mark = 1;
    TPenStyle markerStyle = psDot;
    int markerWidth = 1;
    bool markerShown = false;

    friend bool operator==(const BoardSnapshot &, const BoardSnapshot &) = default;
};
