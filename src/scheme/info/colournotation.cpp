/*
 * Turns one colour into text in each notation the info window offers and names each notation for
 * the table headings. Text splits the colour into its bytes, converts them through the colour::
 * functions as each notation needs, and formats every number with RoundedNumber, which trims
 * trailing zeros. Hues go through HueText so they stay below 360, and fractions through Percent.
 */
#include "scheme/info/colournotation.h"

#include "platform/colour/colourspace.h"

#include <algorithm>
#include <cmath>

namespace {

// A hue is printed in [0, 360): rounding can carry 359.996 up to the full turn.
QString HueText(double hue, int decimals)
{
    const QString text = RoundedNumber(hue, decimals);
    // e.g. 359.96 at one decimal prints "360.0", is trimmed to "360" and shown as "0".
    return text == QLatin1String("360") ? QStringLiteral("0") : text;
}

QString Percent(double fraction, int decimals)
{
    // e.g. 0.4567 at one decimal gives "45.7%".
    return RoundedNumber(fraction * 100, decimals) + QLatin1Char('%');
}

} // namespace

QString RoundedNumber(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // Zeros are trimmed only after a decimal point, so "100" with no decimals keeps them; "12.50"
    // becomes "12.5" and "3.00" becomes "3".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative value prints as e.g. "-0.00" and trims to "-0", which is shown as "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString ColourNotation::Text(NotationKind kind) const
{
    const int r = GetRValue(colour_), g = GetGValue(colour_), b = GetBValue(colour_);
    const colour::Rgb srgb = colour::RgbOfBytes(r, g, b);
    switch (kind) {
    case NotationKind::Hex:
        // Each byte is two hex digits with a leading zero, then upper-cased; e.g. r = 10, g = 255,
        // b = 0 gives #0AFF00.
        return QStringLiteral("#%1%2%3")
            .arg(r, 2, 16, QLatin1Char('0'))
            .arg(g, 2, 16, QLatin1Char('0'))
            .arg(b, 2, 16, QLatin1Char('0'))
            .toUpper();
    case NotationKind::Rgb:
        return QStringLiteral("rgb(%1, %2, %3)").arg(r).arg(g).arg(b);
    case NotationKind::Hsl: {
        const colour::Hsl hsl = colour::HslOfSrgb(srgb);
        return QStringLiteral("hsl(%1, %2, %3)")
            .arg(HueText(hsl.h, 1), Percent(hsl.s, 1), Percent(hsl.l, 1));
    }
    case NotationKind::Hsv: {
        const colour::Hsv hsv = colour::HsvOfSrgb(srgb);
        return QStringLiteral("hsv(%1, %2, %3)")
            .arg(HueText(hsv.h, 1), Percent(hsv.s, 1), Percent(hsv.v, 1));
    }
    case NotationKind::OkLch: {
        const colour::OkLch lch = colour::ToOkLch(colour::OklabOfLinear(colour::ToLinear(srgb)));
        const QString chroma = RoundedNumber(lch.C, 4);
        // Greys come out with a chroma of a few millionths and a hue that is only noise.
        const QString hue = chroma == QLatin1String("0") ? QStringLiteral("0") : HueText(lch.h, 2);
        return QStringLiteral("oklch(%1 %2 %3)").arg(Percent(lch.L, 2), chroma, hue);
    }
    case NotationKind::Lab: {
        const colour::Lab lab = colour::LabOfXyz(colour::XyzOfLinear(colour::ToLinear(srgb)));
        return QStringLiteral("L* %1 a* %2 b* %3")
            .arg(RoundedNumber(lab.L, 2), RoundedNumber(lab.a, 2), RoundedNumber(lab.b, 2));
    }
    case NotationKind::Cmyk: {
        // The naive formula, without any printing profile: what device-cmyk() falls back to.
        const double k = 1 - std::max({srgb.r, srgb.g, srgb.b});
        auto part = [k](double channel) { return k >= 1 ? 0.0 : (1 - channel - k) / (1 - k); };
        return QStringLiteral("device-cmyk(%1 %2 %3 %4)")
            .arg(Percent(part(srgb.r), 1), Percent(part(srgb.g), 1), Percent(part(srgb.b), 1),
                 Percent(k, 1));
    }
    }
    // Reached only for a value outside the enum's cases, which gives an empty string.
    return {};
}

QString ColourNotation::Heading(NotationKind kind)
{
    switch (kind) {
    case NotationKind::Hex:
        return QStringLiteral("Hex");
    case NotationKind::Rgb:
        return QStringLiteral("rgb()");
    case NotationKind::Hsl:
        return QStringLiteral("hsl()");
    case NotationKind::Hsv:
        return QStringLiteral("HSV");
    case NotationKind::OkLch:
        return QStringLiteral("oklch()");
    case NotationKind::Lab:
        return QStringLiteral("CIELAB (D65)");
    case NotationKind::Cmyk:
        return QStringLiteral("CMYK (naiv, ohne Farbmanagement)");
    }
    return {};
}
