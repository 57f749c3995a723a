#pragma once

#include "platform/tcolor.h"

#include <QString>

// What a contrast ratio is good enough for, by the WCAG 2.x success criteria for text.
enum class ContrastLevel {
    None,    // below 3:1
    AaLarge, // 3:1, large text at level AA
    Aa,      // 4.5:1
    Aaa,     // 7:1
};

// The WCAG 2.x contrast ratio of two 8-bit sRGB colours, (L1 + 0.05) / (L2 + 0.05) of
// their relative luminances, lighter over darker, 1 to 21.
class ContrastRatio {
public:
    ContrastRatio(TColor first, TColor second);

    double Value() const { return value_; }
    // From the unrounded ratio: WCAG's thresholds are not met by rounding up to them.
    ContrastLevel Level() const;
    // "4,53:1": cut, not rounded, to two decimals, so a ratio just short of a threshold
    // never reads as reaching it.
    QString Text() const;

    static QString LevelText(ContrastLevel level); // "AAA", "AA", "AA groß", "–"

private:
    double value_;
};

// WCAG 2.x relative luminance: linear light weighted 0.2126, 0.7152, 0.0722. WCAG's
// curve threshold 0.03928 and sRGB's 0.04045 give the same for every byte value.
double RelativeLuminance(TColor colour);
