#include "board/shading.h"

TColor FarbeAbstufen(TColor color, int percent)
{
    const TColor rgb = ColorToRGB(color);
    const int target = percent > 0 ? 255 : 0;
    int strength = percent > 0 ? percent : -percent;
    if (strength > 100)
        strength = 100;

    // C++ division truncates toward zero, as the shading must: 255 darkened by 15 %
    // loses 38, not 39, and a channel of 6 keeps all of it.
    const int dB = (target - GetBValue(rgb)) * strength / 100;
    const int dG = (target - GetGValue(rgb)) * strength / 100;
    const int dR = (target - GetRValue(rgb)) * strength / 100;
    // Each channel stays within 0..255, so no carry crosses into its neighbour.
    return rgb + dB * 65536 + dG * 256 + dR;
}
