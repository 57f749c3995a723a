/*
 * Converts colours between sRGB, linear light, XYZ, CIELAB with its LCh and DIN99o forms, Oklab
 * and OkLCh, and the HSL, HSV and HWB cylinders, and it measures colour differences. Most
 * conversions are direct formulas. The byte helpers clamp and round, and LinearOfByte builds its
 * 256-entry table once, on first use. Lab and XYZ under D65 use a white taken from the sRGB
 * matrix, while XyzOfLabD50 and D65OfD50 bring CSS's D50 Lab into the same space. The polar forms
 * share Degrees and Radians, with hues from atan2 mapped into 0..360.
 */
#include "platform/colour/colourspace.h"

#include <algorithm>
#include <cmath>

namespace colour {

namespace {

constexpr double kPi = 3.14159265358979323846;

// atan2 gives -π..π, so a negative angle is lifted by 360: -90° becomes 270°.
double Degrees(double radians)
{
    const double d = radians * 180.0 / kPi;
    return d < 0 ? d + 360.0 : d;
}

double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// D65 white in XYZ, from the sRGB matrix's own white so that white maps to L 100, a b 0.
constexpr double kWhiteX = 0.9504559270516716;
constexpr double kWhiteY = 1.0;
constexpr double kWhiteZ = 1.0890577507598784;

// This is CIELAB's f: a cube root above (6/29)^3 ≈ 0.008856, and a straight line below it, so
// values near black use a linear piece.
double LabF(double t)
{
    constexpr double kDelta = 6.0 / 29.0;
    return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

// This is the inverse of LabF. Its threshold is 6/29 on the f side, whose cube is LabF's
// threshold.
double LabFInverse(double t)
{
    constexpr double kDelta = 6.0 / 29.0;
    return t > kDelta ? t * t * t : 3 * kDelta * kDelta * (t - 4.0 / 29.0);
}

// The hue of a cylinder form: degrees from the largest component, shared by HSL and HSV.
double HueOf(const Rgb &c, double max, double chroma)
{
    // Greys have no hue; returning 0 also avoids dividing by a zero chroma, so HSL, HSV and HWB
    // all report h 0 for them.
    if (chroma == 0)
        return 0;
    double h;
    // The sector is chosen by the largest channel. For pure magenta (1, 0, 1), max equals r, so h
    // = fmod(-1, 6) * 60 = -60, which the last line turns into 300.
    if (max == c.r)
        h = std::fmod((c.g - c.b) / chroma, 6.0);
    else if (max == c.g)
        h = (c.b - c.r) / chroma + 2;
    else
        h = (c.r - c.g) / chroma + 4;
    h *= 60;
    return h < 0 ? h + 360 : h;
}

} // namespace

double SrgbToLinear(double encoded)
{
    // Works on the magnitude and copies the sign back, so -0.5 maps to minus the result for 0.5.
    // Above 0.04045 the power curve applies: 0.5 gives ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214.
    const double a = std::fabs(encoded);
    const double l = a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
    return std::copysign(l, encoded);
}

double LinearToSrgb(double linear)
{
    // This is the same shape in reverse, with the switch between the linear and power segments at
    // 0.0031308 in linear light.
    const double a = std::fabs(linear);
    const double e = a <= 0.0031308 ? a * 12.92 : 1.055 * std::pow(a, 1 / 2.4) - 0.055;
    return std::copysign(e, linear);
}

const std::array<float, 256> &LinearOfByte()
{
    // As a function-local static, the table is filled on the first call, and the language
    // guarantees this runs once even with concurrent callers.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = float(SrgbToLinear(i / 255.0));
        return t;
    }();
    return table;
}

int ByteOfSrgb(double encoded)
{
    // Values are clamped before scaling, so out-of-gamut input gives 0 or 255. lround rounds
    // halves away from zero: 0.5 becomes 127.5, which becomes 128.
    return int(std::lround(std::clamp(encoded, 0.0, 1.0) * 255.0));
}

int ByteOfLinear(double linear)
{
    return ByteOfSrgb(LinearToSrgb(linear));
}

Rgb ToLinear(const Rgb &s)
{
    return {SrgbToLinear(s.r), SrgbToLinear(s.g), SrgbToLinear(s.b)};
}

Rgb ToSrgb(const Rgb &l)
{
    return {LinearToSrgb(l.r), LinearToSrgb(l.g), LinearToSrgb(l.b)};
}

Rgb RgbOfBytes(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0};
}

// Björn Ottosson's published matrices (2020), linear sRGB to LMS to Oklab and back.
Oklab OklabOfLinear(const Rgb &c)
{
    // cbrt takes the cube root of negative LMS values from out-of-gamut input and keeps their
    // sign, where pow would give NaN.
    const double l = std::cbrt(0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b);
    const double m = std::cbrt(0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b);
    const double s = std::cbrt(0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Rgb LinearOfOklab(const Oklab &c)
{
    const double l_ = c.L + 0.3963377774 * c.a + 0.2158037573 * c.b;
    const double m_ = c.L - 0.1055613458 * c.a - 0.0638541728 * c.b;
    const double s_ = c.L - 0.0894841775 * c.a - 1.2914855480 * c.b;
    // Cubing undoes the cube roots taken in OklabOfLinear.
    const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

OkLch ToOkLch(const Oklab &c)
{
    // For a grey with a = b = +0, atan2 returns 0, so its hue is 0.
    return {c.L, std::hypot(c.a, c.b), Degrees(std::atan2(c.b, c.a))};
}

Oklab ToOklab(const OkLch &c)
{
    return {c.L, c.C * std::cos(Radians(c.h)), c.C * std::sin(Radians(c.h))};
}

// The sRGB primaries with D65 white (IEC 61966-2-1), as CSS Color 4 uses them.
Xyz XyzOfLinear(const Rgb &c)
{
    return {0.41239079926595934 * c.r + 0.357584339383878 * c.g + 0.1804807884018343 * c.b,
            0.21263900587151027 * c.r + 0.715168678767756 * c.g + 0.07219231536073371 * c.b,
            0.01933081871559182 * c.r + 0.11919477979462598 * c.g + 0.9505321522496607 * c.b};
}

Rgb LinearOfXyz(const Xyz &c)
{
    return {3.2409699419045226 * c.X - 1.537383177570094 * c.Y - 0.4986107602930034 * c.Z,
            -0.9692436362808796 * c.X + 1.8759675015077202 * c.Y + 0.04155505740717559 * c.Z,
            0.05563007969699366 * c.X - 0.20397695888897652 * c.Y + 1.0569715142428786 * c.Z};
}

Lab LabOfXyz(const Xyz &c)
{
    // Each axis is divided by the white, so the white itself gives f = 1 on all three: L = 116 -
    // 16 = 100, and a = b = 0.
    const double fx = LabF(c.X / kWhiteX), fy = LabF(c.Y / kWhiteY), fz = LabF(c.Z / kWhiteZ);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

Xyz XyzOfLab(const Lab &c)
{
    // fy is recovered from L alone; a and b then shift it to give the X and Z terms.
    const double fy = (c.L + 16) / 116;
    return {kWhiteX * LabFInverse(fy + c.a / 500), kWhiteY * LabFInverse(fy),
            kWhiteZ * LabFInverse(fy - c.b / 200)};
}

Xyz XyzOfLabD50(const Lab &c)
{
    // The D50 white of CSS Color 4, from its chromaticity 0.3457, 0.3585.
    constexpr double kD50X = 0.3457 / 0.3585;
    // Z is (1 - x - y) / y, just as X is x / y. The white's Y is 1, so the middle result needs no
    // factor.
    constexpr double kD50Z = (1.0 - 0.3457 - 0.3585) / 0.3585;
    const double fy = (c.L + 16) / 116;
    return {kD50X * LabFInverse(fy + c.a / 500), LabFInverse(fy),
            kD50Z * LabFInverse(fy - c.b / 200)};
}

Xyz D65OfD50(const Xyz &c)
{
    return {0.955473421488075 * c.X - 0.02309845494876471 * c.Y + 0.06325924320057072 * c.Z,
            -0.0283697093338637 * c.X + 1.0099953980813041 * c.Y + 0.021041441191917323 * c.Z,
            0.012314014864481998 * c.X - 0.020507649298898964 * c.Y + 1.330365926242124 * c.Z};
}

Lch ToLch(const Lab &c)
{
    return {c.L, std::hypot(c.a, c.b), Degrees(std::atan2(c.b, c.a))};
}

Lab ToLab(const Lch &c)
{
    return {c.L, c.C * std::cos(Radians(c.h)), c.C * std::sin(Radians(c.h))};
}

// DIN 6176: lightness on a logarithmic scale, the a-b plane turned by 26 degrees, b
// squeezed, and chroma compressed logarithmically.
Din99 Din99OfLab(const Lab &lab)
{
    const double turn = Radians(26);
    const double e = lab.a * std::cos(turn) + lab.b * std::sin(turn);
    const double f = 0.83 * (-lab.a * std::sin(turn) + lab.b * std::cos(turn));
    const double chroma = std::log(1 + 0.075 * std::hypot(e, f)) / 0.0435;
    // After compression the angle is turned back by 26°, so a and b come out with the rotation
    // undone and only the radius compressed.
    const double hue = std::atan2(f, e) + turn;
    // For lightness, 303.67 * ln(1 + 0.0039 L) keeps L 100 at about 100.
    return {303.67 * std::log(1 + 0.0039 * lab.L), chroma * std::cos(hue), chroma * std::sin(hue)};
}

Lab LabOfDin99(const Din99 &din)
{
    const double turn = Radians(26);
    // Each step of Din99OfLab is undone in reverse order: the chroma is expanded, the plane is
    // turned by -26°, f is unsqueezed, and the plane is turned back.
    const double g = (std::exp(0.0435 * std::hypot(din.a, din.b)) - 1) / 0.075;
    const double hue = std::atan2(din.b, din.a) - turn;
    const double e = g * std::cos(hue), f = g * std::sin(hue) / 0.83;
    return {(std::exp(din.L / 303.67) - 1) / 0.0039, e * std::cos(turn) - f * std::sin(turn),
            e * std::sin(turn) + f * std::cos(turn)};
}

Hsl HslOfSrgb(const Rgb &c)
{
    const double max = std::max({c.r, c.g, c.b}), min = std::min({c.r, c.g, c.b});
    const double chroma = max - min;
    const double l = (max + min) / 2;
    // Saturation is 0 at l = 0 or l = 1, where the denominator would be zero. For r 1, g 0.5, b 0,
    // this gives l 0.5, s 1 and h 30.
    const double s = (l == 0 || l == 1) ? 0 : chroma / (1 - std::fabs(2 * l - 1));
    return {HueOf(c, max, chroma), s, l};
}

Rgb SrgbOfHsl(const Hsl &c)
{
    // CSS Color 4's hslToRgb, with the hue brought into 0..360 first.
    const double h = std::fmod(std::fmod(c.h, 360) + 360, 360);
    const double a = c.s * std::min(c.l, 1 - c.l);
    // channel(n) with n = 0, 8 and 4 gives r, g and b, where k is a position on a 12-step wheel.
    // For h 0, s 1 and l 0.5, red gets k = 0, and the clamp gives -1, so r = 0.5 + 0.5 = 1.
    const auto channel = [&](double n) {
        const double k = std::fmod(n + h / 30, 12);
        return c.l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return {channel(0), channel(8), channel(4)};
}

Hsv HsvOfSrgb(const Rgb &c)
{
    const double max = std::max({c.r, c.g, c.b}), min = std::min({c.r, c.g, c.b});
    const double chroma = max - min;
    // Value is the largest channel, and saturation is 0 for black, so the code never divides by
    // zero.
    return {HueOf(c, max, chroma), max == 0 ? 0 : chroma / max, max};
}

Hwb HwbOfSrgb(const Rgb &c)
{
    const double max = std::max({c.r, c.g, c.b}), min = std::min({c.r, c.g, c.b});
    // Whiteness is the smallest channel, and blackness is 1 minus the largest.
    return {HueOf(c, max, max - min), min, 1 - max};
}

Rgb SrgbOfHwb(const Hwb &c)
{
    // CSS Color 4: whiteness and blackness adding up past 1 give a grey.
    if (c.w + c.b >= 1) {
        // For example, w 0.6 and b 0.6 give a grey of 0.5.
        const double grey = c.w / (c.w + c.b);
        return {grey, grey, grey};
    }
    // Otherwise the pure hue at full saturation is scaled by what is left and then lifted by the
    // whiteness: w 0.2 and b 0.3 give each channel as pure * 0.5 + 0.2.
    const Rgb pure = SrgbOfHsl({c.h, 1, 0.5});
    const double scale = 1 - c.w - c.b;
    return {pure.r * scale + c.w, pure.g * scale + c.w, pure.b * scale + c.w};
}

double DeltaEOk(const Oklab &x, const Oklab &y)
{
    return std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) +
                     (x.b - y.b) * (x.b - y.b));
}

// Sharma, Wu and Dalal (2005), "The CIEDE2000 color-difference formula".
double DeltaE2000(const Lab &x, const Lab &y)
{
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    const double cMean = (c1 + c2) / 2;
    const double c7 = std::pow(cMean, 7);
    // G raises a* for low-chroma colours: at a mean chroma of 0, G is 0.5, so a is scaled by 1.5,
    // and as chroma grows, G tends towards 0.
    const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    const double cp1 = std::hypot(a1, x.b), cp2 = std::hypot(a2, y.b);
    // Where a' and b are both 0, the hue is set to 0 instead of taking atan2.
    const double hp1 = (a1 == 0 && x.b == 0) ? 0 : Degrees(std::atan2(x.b, a1));
    const double hp2 = (a2 == 0 && y.b == 0) ? 0 : Degrees(std::atan2(y.b, a2));

    const double dL = y.L - x.L;
    const double dC = cp2 - cp1;
    double dh = 0;
    // The hue difference is taken the short way round, within -180..180, and stays 0 when either
    // chroma is 0.
    if (cp1 * cp2 != 0) {
        dh = hp2 - hp1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(Radians(dh / 2));

    const double lMean = (x.L + y.L) / 2;
    const double cpMean = (cp1 + cp2) / 2;
    double hMean = hp1 + hp2;
    // When the hues are more than 180° apart, 360 is added or removed before halving, so the mean
    // lies on the short arc between them; when either chroma is 0, the sum is kept without
    // halving.
    if (cp1 * cp2 != 0) {
        if (std::fabs(hp1 - hp2) > 180)
            hMean += hMean < 360 ? 360 : -360;
        hMean /= 2;
    }
    const double t = 1 - 0.17 * std::cos(Radians(hMean - 30)) +
                     0.24 * std::cos(Radians(2 * hMean)) + 0.32 * std::cos(Radians(3 * hMean + 6)) -
                     0.20 * std::cos(Radians(4 * hMean - 63));
    const double dTheta = 30 * std::exp(-((hMean - 275) / 25) * ((hMean - 275) / 25));
    const double cp7 = std::pow(cpMean, 7);
    const double rc = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
    const double l50 = (lMean - 50) * (lMean - 50);
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sc = 1 + 0.045 * cpMean;
    const double sh = 1 + 0.015 * cpMean * t;
    // The rotation term couples the chroma and hue differences, and it is strongest near hue 275,
    // where dTheta peaks.
    const double rt = -std::sin(Radians(2 * dTheta)) * rc;
    const double tl = dL / sl, tc = dC / sc, th = dH / sh;
    return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

} // namespace colour
