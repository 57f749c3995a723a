#pragma once

#include <QColor>
#include <cstdint>

// A colour as the program stores it: a signed 32-bit value, 0x00BBGGRR for plain RGB
// (red in the low byte), or 0xFF000000 plus an index for a reference to a system colour
// that is resolved only when it is painted.
using TColor = std::int32_t;

constexpr TColor SystemColor(int index)
{
    return static_cast<TColor>(0xFF000000u | unsigned(index));
}

constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor RGBToColor(int r, int g, int b)
{
    return TColor(r | (g << 8) | (b << 16));
}
constexpr int GetRValue(TColor c)
{
    return c & 0xFF;
}
constexpr int GetGValue(TColor c)
{
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(TColor c)
{
    return (c >> 16) & 0xFF;
}

// Resolves a system colour reference through the running palette; any other value
// comes back unchanged.
TColor ColorToRGB(TColor color);

QColor ToQColor(TColor color);
TColor FromQRgb(QRgb rgb);
