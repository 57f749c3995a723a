#pragma once

class SwatchBoard;

// Lets screen readers read the board: each slot's face is named "Farbe n: #RRGGBB" or
// "Farbe n: leer", the preview "Vorschau: #RRGGBB" (or
// "Vorschau: leer" before the pointer first crosses a picture). The names are worked out from the
// elements whenever they are asked for, so they follow every change of the board
// whoever makes it; frames and covers stay out of the reader's way. Call once the
// board's elements exist: changes are then announced as they happen.
void AnnounceBoardChanges(const SwatchBoard &board);
