/*
 * Computes the WCAG 2.x contrast ratio from the luminance of linear-light sRGB. It sorts the ratio
 * into the AA and AAA levels and writes it out with a German decimal comma.
 */
#include "scheme/info/contrastratio.h"

#include "platform/colour/colourspace.h"

#include <algorithm>
#include <cmath>

double RelativeLuminance(TColor colour)
{
    const colour::Rgb linear = colour::ToLinear(
        colour::RgbOfBytes(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    return 0.2126 * linear.r + 0.7152 * linear.g + 0.0722 * linear.b;
}

ContrastRatio::ContrastRatio(TColor first, TColor second)
{
    const double a = RelativeLuminance(first), b = RelativeLuminance(second);
    // The order of the arguments does not matter. Black on white gives (1 + 0.05) / (0 + 0.05) =
    // 21, and two equal colours give 1.
    value_ = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

ContrastLevel ContrastRatio::Level() const
{
    // The thresholds are tested from the highest down, so the first match is the strongest level
    // reached.
    if (value_ >= 7)
        return ContrastLevel::Aaa;
    if (value_ >= 4.5)
        return ContrastLevel::Aa;
    if (value_ >= 3)
        return ContrastLevel::AaLarge;
    return ContrastLevel::None;
}

QString ContrastRatio::Text() const
{
    // The small allowance keeps 21:1 and other exact ratios from losing a hundredth to
    // the binary fraction just below them.
    const double cut = std::floor(value_ * 100 + 1e-9) / 100;
    // A ratio of 4.5349 becomes floor(453.49) / 100 = 4.53 and reads "4,53:1".
    return QString::number(cut, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(":1");
}

QString ContrastRatio::LevelText(ContrastLevel level)
{
    switch (level) {
    case ContrastLevel::Aaa:
        return QStringLiteral("AAA");
    case ContrastLevel::Aa:
        return QStringLiteral("AA");
    case ContrastLevel::AaLarge:
        return QStringLiteral("AA groß");
    case ContrastLevel::None:
        break;
    }
    // Both None and any value outside the enum show a dash.
    return QStringLiteral("–");
}
