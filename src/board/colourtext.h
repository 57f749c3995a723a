#pragma once

#include "platform/tcolor.h"

#include <QString>
#include <optional>

// A colour as people copy it from style sheets and design tools: hex with or without "#"
// (3, 4, 6 or 8 digits), rgb()/rgba(), hsl()/hsla(), hwb(), lab(), lch(), oklab(),
// oklch() in comma or space syntax, or a CSS colour name; any case, blanks around it and
// one trailing ";" allowed. Alpha is read but ignored, and colours outside sRGB are
// clipped to it. Nothing for any other text.
std::optional<TColor> ColourFromText(const QString &text);

// "#RRGGBB" in capitals.
QString ColourHexText(TColor color);
// The hint over a colour: "#RRGGBB" and, on a second line, "R r, G g, B b".
QString ColourHint(TColor color);
