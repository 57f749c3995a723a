#pragma once

// Colour spaces shared by sampling, extraction, colour text and the colour information:
// sRGB with its transfer curve, linear light, Oklab/OkLCh, CIE XYZ and CIELAB/LCh under
// D65, and the cylindrical HSL, HSV and HWB forms of sRGB. Values are doubles; sRGB
// components are 0..1 unless a function says bytes.

#include <array>

namespace colour {

struct Rgb { // sRGB or linear-light components, 0..1 (out-of-gamut values may lie outside)
    double r = 0, g = 0, b = 0;
};
struct Oklab {
    double L = 0, a = 0, b = 0;
};
struct OkLch {
    double L = 0, C = 0, h = 0; // h in degrees, 0..360
};
struct Lab { // CIELAB, D65 white, L 0..100
    double L = 0, a = 0, b = 0;
};
struct Lch {
    double L = 0, C = 0, h = 0;
};
struct Din99 { // DIN99o, a CIELAB whose Euclidean distances follow CIEDE2000 closely
    double L = 0, a = 0, b = 0;
};
struct Xyz { // D65-relative, Y of white = 1
    double X = 0, Y = 0, Z = 0;
};
struct Hsl {
    double h = 0, s = 0, l = 0; // h in degrees, s and l 0..1
};
struct Hsv {
    double h = 0, s = 0, v = 0;
};
struct Hwb {
    double h = 0, w = 0, b = 0;
};

// The sRGB transfer curve, in both directions, extended as an odd function.
double SrgbToLinear(double encoded);
double LinearToSrgb(double linear);
// A byte of sRGB in linear light; a table, so it is cheap in inner loops.
const std::array<float, 256> &LinearOfByte();
// Linear light back to a byte: encoded, rounded and clipped to 0..255.
int ByteOfLinear(double linear);
// An sRGB value 0..1 to a byte, rounded and clipped.
int ByteOfSrgb(double encoded);

Rgb ToLinear(const Rgb &srgb);
Rgb ToSrgb(const Rgb &linear);
Rgb RgbOfBytes(int r, int g, int b); // sRGB 0..1 from bytes

Oklab OklabOfLinear(const Rgb &linear);
Rgb LinearOfOklab(const Oklab &lab);
OkLch ToOkLch(const Oklab &lab);
Oklab ToOklab(const OkLch &lch);

Xyz XyzOfLinear(const Rgb &linear);
Rgb LinearOfXyz(const Xyz &xyz);
Lab LabOfXyz(const Xyz &xyz);
Xyz XyzOfLab(const Lab &lab);
// CSS's lab() and lch() are CIELAB under the D50 white; Bradford adaptation takes their
// XYZ to the D65 white of sRGB.
Xyz XyzOfLabD50(const Lab &lab);
Xyz D65OfD50(const Xyz &d50);
Lch ToLch(const Lab &lab);
Din99 Din99OfLab(const Lab &lab);
Lab LabOfDin99(const Din99 &din);
Lab ToLab(const Lch &lch);

Hsl HslOfSrgb(const Rgb &srgb);
Rgb SrgbOfHsl(const Hsl &hsl);
Hsv HsvOfSrgb(const Rgb &srgb);
Hwb HwbOfSrgb(const Rgb &srgb);
Rgb SrgbOfHwb(const Hwb &hwb);

// Euclidean distance in Oklab (the usual ΔE_OK, on the 0..1 lightness scale).
double DeltaEOk(const Oklab &x, const Oklab &y);
// CIEDE2000 between two CIELAB colours, with kL = kC = kH = 1.
double DeltaE2000(const Lab &x, const Lab &y);

} // namespace colour
