/*
 * Turns colour text written as in CSS into a TColor: a name, hex digits, or an rgb, hsl, hwb, lab,
 * lch, oklab or oklch function. It also formats a TColor as "#RRGGBB" or as a hint with decimal
 * channels. ColourFromText trims and lowercases the text and drops one trailing semicolon. It
 * reads the text as a function when a name comes before "(" and the text ends in ")", and
 * otherwise tries a name and then hex. Function arguments are split by SplitArguments, read by
 * ParseArgument and scaled per function before the colour-space conversion, and any alpha is
 * checked and dropped; every failure yields std::nullopt.
 */
#include "board/colourtext.h"

#include "platform/colour/colourspace.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The names are lowercase, and rgb is packed as 0xRRGGBB.
struct NamedColour {
    const char *name;
    unsigned rgb;
};

// The CSS colour names, sorted for a binary search.
constexpr NamedColour kNamedColours[] = {
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
};

// Unpacks 0xRRGGBB with red taken from the top byte; for example, 0xff8800 gives 255, 136, 0.
TColor ColourOfRgb(unsigned rgb)
{
    return RGBToColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// Looks the name up by binary search in the sorted table, so it only matches lowercase input,
// which ColourFromText provides.
std::optional<TColor> FromName(const QString &name)
{
    const QByteArray key = name.toLatin1();
    const auto *end = std::end(kNamedColours);
    // The comparator means "entry comes before key", so lower_bound finds the first entry not less
    // than the key.
    const auto *found = std::lower_bound(
        std::begin(kNamedColours), end, key,
        [](const NamedColour &entry, const QByteArray &k) { return k.compare(entry.name) > 0; });
    // lower_bound only gives a position, so the exact comparison is needed; for example, "blu"
    // lands on "blue" and is rejected.
    if (found == end || key != found->name)
        return std::nullopt;
    return ColourOfRgb(found->rgb);
}

// Accepts an optional '#' followed by 3, 4, 6 or 8 lowercase hex digits; the 4- and 8-digit forms
// carry alpha, which is dropped. Uppercase digits fail isHex, and an empty string passes all_of
// but fails the size check.
std::optional<TColor> FromHex(QString digits)
{
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    const auto isHex = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    };
    if (!std::all_of(digits.begin(), digits.end(), isHex))
        return std::nullopt;
    const qsizetype size = digits.size();
    if (size == 3 || size == 4) {
        // Each short digit stands for itself twice: "#f80" is "#ff8800".
        QString longer;
        // Only the first three digits are doubled, so the alpha digit of the 4-digit form is
        // dropped: "f80c" becomes "ff8800".
        for (qsizetype i = 0; i < 3; ++i)
            longer += QString(2, digits[i]);
        digits = longer;
    } else if (size == 8) {
        digits.truncate(6); // the alpha pair
    } else if (size != 6) {
        return std::nullopt;
    }
    // After the checks there are exactly six hex digits, which fit in an unsigned value.
    return ColourOfRgb(digits.toUInt(nullptr, 16));
}

// One argument of a colour function: a number, a percentage, an angle or "none".
struct Argument {
    // An angle holds degrees once its unit has been converted.
    double value = 0;
    bool percent = false;
};

// A CSS number with an optional unit: "12", "-0.5", ".5e1", "40%", "1.2rad", "none".
std::optional<Argument> ParseArgument(const QString &text, bool angle)
{
    if (text == QLatin1String("none"))
        return Argument{};
    qsizetype end = 0;
    const auto digitAt = [&](qsizetype i) { return i < text.size() && text[i].isDigit(); };
    if (end < text.size() && (text[end] == QLatin1Char('+') || text[end] == QLatin1Char('-')))
        ++end;
    // At least one digit must appear before or after the point, so "-" or "." alone is refused.
    bool digits = false;
    while (digitAt(end)) {
        ++end;
        digits = true;
    }
    if (end < text.size() && text[end] == QLatin1Char('.')) {
        ++end;
        while (digitAt(end)) {
            ++end;
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    // An 'e' counts as an exponent only when digits follow it, after an optional sign; otherwise
    // it stays in the unit, and "1e" or "1em" fails as an unknown unit.
    if (end < text.size() && text[end] == QLatin1Char('e')) {
        qsizetype exponent = end + 1;
        if (exponent < text.size() &&
            (text[exponent] == QLatin1Char('+') || text[exponent] == QLatin1Char('-')))
            ++exponent;
        if (digitAt(exponent)) {
            end = exponent;
            while (digitAt(end))
                ++end;
        }
    }
    bool ok = false;
    Argument argument{text.left(end).toDouble(&ok)};
    // A non-finite value is refused as well as a failed conversion.
    if (!ok || !std::isfinite(argument.value))
        return std::nullopt;
    const QString unit = text.mid(end);
    if (unit == QLatin1String("%")) {
        argument.percent = true;
    } else if (angle && unit == QLatin1String("deg")) {
    } else if (angle && unit == QLatin1String("grad")) {
        // For example, 100grad becomes 90 degrees.
        argument.value *= 360.0 / 400.0;
    } else if (angle && unit == QLatin1String("rad")) {
        // For example, pi rad becomes 180 degrees.
        argument.value *= 180.0 / std::numbers::pi;
    } else if (angle && unit == QLatin1String("turn")) {
        // For example, 0.5turn becomes 180 degrees.
        argument.value *= 360.0;
    } else if (!unit.isEmpty()) {
        return std::nullopt;
    }
    if (argument.percent && angle)
        return std::nullopt;
    return argument;
}

// The three colour arguments of "a, b, c[, alpha]" or "a b c[ / alpha]"; the alpha is
// checked and dropped.
std::optional<QStringList> SplitArguments(const QString &inside)
{
    QStringList parts;
    if (inside.contains(QLatin1Char(','))) {
        parts = inside.split(QLatin1Char(','));
        for (QString &part : parts)
            part = part.trimmed();
        if (parts.size() == 4) {
            if (!ParseArgument(parts.takeLast(), false))
                return std::nullopt;
        }
    } else {
        const QStringList halves = inside.split(QLatin1Char('/'));
        if (halves.size() > 2)
            return std::nullopt;
        if (halves.size() == 2 && !ParseArgument(halves[1].trimmed(), false))
            return std::nullopt;
        // SkipEmptyParts makes a run of blanks count as one separator.
        parts = halves[0].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    if (parts.size() != 3)
        return std::nullopt;
    return parts;
}

// A percentage as a share of `full`, or a number as it is.
double Scaled(const Argument &a, double full)
{
    return a.percent ? a.value / 100.0 * full : a.value;
}

// Takes gamma-encoded sRGB channels in the unit range, and ColourOfLinear below takes linear-light
// ones.
TColor ColourOfSrgb(const colour::Rgb &c)
{
    return RGBToColor(colour::ByteOfSrgb(c.r), colour::ByteOfSrgb(c.g), colour::ByteOfSrgb(c.b));
}

TColor ColourOfLinear(const colour::Rgb &c)
{
    return RGBToColor(colour::ByteOfLinear(c.r), colour::ByteOfLinear(c.g),
                      colour::ByteOfLinear(c.b));
}

// Parses the three arguments, with the hue place read as an angle, then maps them into the
// function's own space and converts that to a TColor. An unknown name fails only after its
// arguments have parsed.
std::optional<TColor> FromFunction(const QString &name, const QString &inside)
{
    const std::optional<QStringList> parts = SplitArguments(inside);
    if (!parts)
        return std::nullopt;
    // Which of the three arguments is a hue, per function.
    const bool hueFirst = name == QLatin1String("hsl") || name == QLatin1String("hsla") ||
                          name == QLatin1String("hwb");
    const bool hueLast = name == QLatin1String("lch") || name == QLatin1String("oklch");
    Argument a[3];
    for (int i = 0; i < 3; ++i) {
        const bool angle = (hueFirst && i == 0) || (hueLast && i == 2);
        const std::optional<Argument> parsed = ParseArgument((*parts)[i], angle);
        if (!parsed)
            return std::nullopt;
        a[i] = *parsed;
    }
    const auto clampUnit = [](double v) { return std::clamp(v, 0.0, 1.0); };

    // Each argument is either a number from 0 to 255 or a percentage of 255, then divided by 255;
    // for example, rgb(100%, 50%, 0) gives 1, 0.5 and 0.
    if (name == QLatin1String("rgb") || name == QLatin1String("rgba"))
        return ColourOfSrgb(
            {Scaled(a[0], 255) / 255, Scaled(a[1], 255) / 255, Scaled(a[2], 255) / 255});
    // Saturation and lightness are divided by 100 whether or not they carry '%', so "50" and "50%"
    // both give 0.5, clamped to the range 0 to 1; the hue passes in degrees.
    if (name == QLatin1String("hsl") || name == QLatin1String("hsla"))
        return ColourOfSrgb(colour::SrgbOfHsl(
            {a[0].value, clampUnit(a[1].value / 100), clampUnit(a[2].value / 100)}));
    if (name == QLatin1String("hwb"))
        return ColourOfSrgb(colour::SrgbOfHwb(
            {a[0].value, clampUnit(a[1].value / 100), clampUnit(a[2].value / 100)}));
    if (name == QLatin1String("lab") || name == QLatin1String("lch")) {
        // Lightness is clamped to 0 through 100, and a percentage of a or b is taken of 125, so
        // 100% gives 125.
        const double L = std::clamp(Scaled(a[0], 100), 0.0, 100.0);
        colour::Lab lab{L, Scaled(a[1], 125), Scaled(a[2], 125)};
        if (name == QLatin1String("lch"))
            lab = colour::ToLab({L, std::max(0.0, Scaled(a[1], 150)), a[2].value});
        // The colour goes from Lab D50 to XYZ D50, is adapted to D65, and then becomes linear
        // sRGB.
        return ColourOfLinear(colour::LinearOfXyz(colour::D65OfD50(colour::XyzOfLabD50(lab))));
    }
    if (name == QLatin1String("oklab") || name == QLatin1String("oklch")) {
        // Oklab lightness is a percentage of 1, clamped to 0 through 1, and a, b and oklch chroma
        // are percentages of 0.4.
        const double L = std::clamp(Scaled(a[0], 1), 0.0, 1.0);
        colour::Oklab lab{L, Scaled(a[1], 0.4), Scaled(a[2], 0.4)};
        if (name == QLatin1String("oklch"))
            lab = colour::ToOklab({L, std::max(0.0, Scaled(a[1], 0.4)), a[2].value});
        return ColourOfLinear(colour::LinearOfOklab(lab));
    }
    return std::nullopt;
}

} // namespace

// Returns std::nullopt for empty text or for text that fits no form.
std::optional<TColor> ColourFromText(const QString &text)
{
    QString trimmed = text.trimmed().toLower();
    // One trailing ';' is dropped, so a CSS value such as "red;" is accepted.
    if (trimmed.endsWith(QLatin1Char(';')))
        trimmed = trimmed.chopped(1).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    const qsizetype open = trimmed.indexOf(QLatin1Char('('));
    // open > 0 demands a name before "(", so "(1 2 3)" falls through to the name and hex lookups
    // and fails there.
    if (open > 0 && trimmed.endsWith(QLatin1Char(')'))) {
        const QString name = trimmed.left(open).trimmed();
        // The slice leaves out both parentheses: for "rgb(1,2,3)", open is 3 and mid(4, 5) gives
        // "1,2,3".
        QString inside = trimmed.mid(open + 1, trimmed.size() - open - 2);
        // Tabs and line ends inside count as blanks; a comma or slash may have blanks round it.
        inside.replace(QLatin1Char('\t'), QLatin1Char(' '));
        inside.replace(QLatin1Char('\n'), QLatin1Char(' '));
        inside.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return FromFunction(name, inside.trimmed());
    }
    // Names are tried before hex, and hex without '#' is also accepted, so "f80" is read as a
    // colour.
    if (const std::optional<TColor> named = FromName(trimmed))
        return named;
    return FromHex(trimmed);
}

// Each channel becomes two zero-padded hex digits in uppercase; for example, 10, 255, 0 gives
// "#0AFF00".
QString ColourHexText(TColor color)
{
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(color), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(color), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(color), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The hex text goes on the first line and the decimal channels on the second: "#0AFF00\nR 10, G
// 255, B 0".
QString ColourHint(TColor color)
{
    return QStringLiteral("%1\nR %2, G %3, B %4")
        .arg(ColourHexText(color))
        .arg(GetRValue(color))
        .arg(GetGValue(color))
        .arg(GetBValue(color));
}
