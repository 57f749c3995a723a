/*
 * Shows how a scheme looks to a dichromat and finds the slot pairs that become hard to tell apart.
 * Simulate turns an 8-bit colour into linear-light sRGB, multiplies it by the matrix for the
 * deficiency and clips each channel to 0..1; SimulatedColour turns that result back into bytes.
 * HardPairs passes every filled slot through Simulate and hands the linear colours to ClosePairs,
 * which compares them in Oklab. HardPairsAsSeen skips the simulation. Empty slots stay nullopt all
 * the way through, so a list index always matches its slot number minus one.
 */
#include "scheme/info/colourvision.h"

#include <algorithm>

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Machado et al. (2009), table of severity 1.0; each row sums to 1, so white stays white.
constexpr Matrix kProtanopia = {{{0.152286, 1.052583, -0.204868},
                                 {0.114503, 0.786281, 0.099216},
                                 {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia = {{{0.367322, 0.860646, -0.227968},
                                   {0.280085, 0.672501, 0.047413},
                                   {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kTritanopia = {{{1.255528, -0.076749, -0.178779},
                                 {-0.078411, 0.930809, 0.147602},
                                 {0.004733, 0.691367, 0.303900}}};

colour::Rgb LinearOfColour(TColor c)
{
    return colour::ToLinear(colour::RgbOfBytes(GetRValue(c), GetGValue(c), GetBValue(c)));
}

// Pairs closer than the threshold, from colours already in linear light.
QList<std::pair<int, int>> ClosePairs(const QList<std::optional<colour::Rgb>> &linear)
{
    // One entry for each input, empty ones included, so that index i keeps standing for slot i +
    // 1.
    QList<std::optional<colour::Oklab>> lab;
    for (const std::optional<colour::Rgb> &c : linear)
        lab << (c ? std::optional(colour::OklabOfLinear(*c)) : std::nullopt);
    QList<std::pair<int, int>> pairs;
    // Each unordered pair is tested once, with i below j, so a pair is reported once and lower
    // slot first; 16 slots take 120 comparisons.
    for (qsizetype i = 0; i < lab.size(); ++i)
        for (qsizetype j = i + 1; j < lab.size(); ++j)
            if (lab[i] && lab[j] &&
                colour::DeltaEOk(*lab[i], *lab[j]) < ColourVision::kHardToTellApart)
                pairs.append({int(i) + 1, int(j) + 1});
    return pairs;
}

} // namespace

colour::Rgb ColourVision::SimulateLinear(const colour::Rgb &c) const
{
    // Any value other than the first two falls through to the tritanopia matrix.
    const Matrix &m = deficiency_ == VisionDeficiency::Protanopia     ? kProtanopia
                      : deficiency_ == VisionDeficiency::Deuteranopia ? kDeuteranopia
                                                                      : kTritanopia;
    // The matrix product can leave the unit cube: pure red under protanopia gives a blue of
    // -0.003882.
    return {m[0][0] * c.r + m[0][1] * c.g + m[0][2] * c.b,
            m[1][0] * c.r + m[1][1] * c.g + m[1][2] * c.b,
            m[2][0] * c.r + m[2][1] * c.g + m[2][2] * c.b};
}

colour::Rgb ColourVision::Simulate(TColor colour) const
{
    const colour::Rgb s = SimulateLinear(LinearOfColour(colour));
    // Clipping happens here, in linear light, before any Oklab or byte conversion, so that
    // negative blue becomes 0.
    return {std::clamp(s.r, 0.0, 1.0), std::clamp(s.g, 0.0, 1.0), std::clamp(s.b, 0.0, 1.0)};
}

TColor ColourVision::SimulatedColour(TColor colour) const
{
    const colour::Rgb s = Simulate(colour);
    return RGBToColor(colour::ByteOfLinear(s.r), colour::ByteOfLinear(s.g),
                      colour::ByteOfLinear(s.b));
}

QList<std::pair<int, int>> ColourVision::HardPairs(const QList<std::optional<TColor>> &scheme) const
{
    QList<std::optional<colour::Rgb>> linear;
    for (const std::optional<TColor> &c : scheme)
        linear << (c ? std::optional(Simulate(*c)) : std::nullopt);
    return ClosePairs(linear);
}

QString ColourVision::Name() const
{
    switch (deficiency_) {
    case VisionDeficiency::Protanopia:
        return QStringLiteral("Protanopie");
    case VisionDeficiency::Deuteranopia:
        return QStringLiteral("Deuteranopie");
    case VisionDeficiency::Tritanopia:
        return QStringLiteral("Tritanopie");
    }
    // Reached only for a value outside the enum, and gives an empty name.
    return {};
}

QList<std::pair<int, int>> HardPairsAsSeen(const QList<std::optional<TColor>> &scheme)
{
    QList<std::optional<colour::Rgb>> linear;
    for (const std::optional<TColor> &c : scheme)
        linear << (c ? std::optional(LinearOfColour(*c)) : std::nullopt);
    return ClosePairs(linear);
}
