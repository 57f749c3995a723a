#pragma once

#include "platform/tcolor.h"

#include <QString>
#include <optional>

// A colour written as "#RRGGBB", "#RGB" or "rgb(r, g, b)" (any case, blanks around it
// and inside the parentheses allowed); nothing for any other text.
std::optional<TColor> ColourFromText(const QString &text);

// "#RRGGBB" in capitals.
QString ColourHexText(TColor color);
// The hint over a colour: "#RRGGBB" and, on a second line, "R r, G g, B b".
QString ColourHint(TColor color);
