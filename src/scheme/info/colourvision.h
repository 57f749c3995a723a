#pragma once

#include "platform/colour/colourspace.h"
#include "platform/tcolor.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <utility>

enum class VisionDeficiency { Protanopia, Deuteranopia, Tritanopia };

// How colours look to a dichromat: the simulation of Machado, Oliveira and Fernandes
// (2009) at full severity, its published 3 × 3 matrix applied to linear-light sRGB;
// results outside the sRGB cube are clipped to it in linear light.
class ColourVision {
public:
    static constexpr std::array<VisionDeficiency, 3> kDeficiencies = {
        VisionDeficiency::Protanopia, VisionDeficiency::Deuteranopia, VisionDeficiency::Tritanopia};
    // Two colours closer than this in Oklab (ΔE_OK, lightness 0..1) are hard to tell
    // apart: about two and a half times the just noticeable difference of 0.02, since
    // swatches in use rarely touch each other.
    static constexpr double kHardToTellApart = 0.05;

    explicit ColourVision(VisionDeficiency deficiency) : deficiency_(deficiency) {}

    colour::Rgb SimulateLinear(const colour::Rgb &linear) const; // not clipped
    colour::Rgb Simulate(TColor colour) const;                   // linear light, clipped
    TColor SimulatedColour(TColor colour) const;                 // back to 8-bit sRGB

    // The slot pairs (1-16, lower first) of a scheme whose simulated colours are hard to
    // tell apart; empty slots take no part.
    QList<std::pair<int, int>> HardPairs(const QList<std::optional<TColor>> &scheme) const;

    QString Name() const; // "Protanopie", ...

private:
    VisionDeficiency deficiency_;
};

// The pairs of a scheme that are hard to tell apart already with normal colour vision.
QList<std::pair<int, int>> HardPairsAsSeen(const QList<std::optional<TColor>> &scheme);
