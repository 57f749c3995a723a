#pragma once

#include "platform/tcolor.h"

#include <QString>
#include <array>

// The ways one colour of the scheme is written out for other programs.
enum class NotationKind { Hex, Rgb, Hsl, Hsv, OkLch, Lab, Cmyk };

// One 8-bit sRGB colour as text, in CSS Color 4 syntax so that it can be pasted into a
// style sheet: rgb() and hsl() with commas, the form CSS itself writes them in and the
// one this program's own paste reads back; oklch() with blanks, its only form; HSV like
// hsl(), and CMYK as CSS Color 5's device-cmyk(). CIELAB is relative to D65, which
// CSS's lab() (D50) is not, so it is written as plain L*, a*, b* values.
// Numbers are rounded to a fixed number of decimals (hsl and HSV 1, oklch 2 for L in
// percent and the hue, 4 for the chroma, CIELAB 2, CMYK 1) with trailing zeros dropped;
// a hue that rounds to 360 is written as 0, and the hue of a colour without chroma is 0.
// The decimal mark is the point that CSS requires.
class ColourNotation {
public:
    static constexpr std::array<NotationKind, 7> kKinds = {
        NotationKind::Hex,   NotationKind::Rgb, NotationKind::Hsl, NotationKind::Hsv,
        NotationKind::OkLch, NotationKind::Lab, NotationKind::Cmyk};

    explicit ColourNotation(TColor colour) : colour_(colour) {}

    QString Text(NotationKind kind) const;
    // The column heading, in German.
    static QString Heading(NotationKind kind);

private:
    TColor colour_;
};

// value rounded to at most decimals places, without trailing zeros and never "-0".
QString RoundedNumber(double value, int decimals);
