#pragma once

#include "platform/tcolor.h"

// Shades a colour toward black (negative percent) or white (positive percent). The
// result is always a plain RGB value; strengths above 100 act as 100.
TColor FarbeAbstufen(TColor color, int percent);
