#pragma once

#include <QByteArray>
#include <QImage>

// Pictures carry their colours in the space their embedded ICC profile describes; the
// screen and the palette file speak sRGB. These convert with lcms2 so the values stored
// match what a colour-managed viewer shows. A picture without a usable profile, or whose
// profile is sRGB in all but name, keeps its decoded values bit for bit.

// RGB888 or RGB32 pixels with an RGB profile, Indexed8 palettes with a grey one.
void ConvertToSrgb(QImage &image, const QByteArray &iccProfile);
// True when ConvertToSrgb would leave RGB pixels with this profile as they are.
bool LeavesRgbAsIs(const QByteArray &iccProfile);

// Turns an RGB32 picture whose four bytes per pixel hold C, M, Y, K (in memory order) into
// RGB. Adobe's programs store the inks inverted (0 is full ink), which `inverted` says.
// With a CMYK profile the profile decides; without one the inks are simply multiplied.
void CmykToRgb(QImage &image, bool inverted, const QByteArray &iccProfile);
