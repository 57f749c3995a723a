#!/usr/bin/env python3
"""An independent reference for the colour information: for each #RRGGBB given on the
command line, its values in every notation, WCAG 2.x luminance and contrast against
white and black, and the Machado et al. (2009) dichromat simulations, as JSON.

Written from the publications (CSS Color 4 for sRGB, HSL, HWB and Oklab; CIE 15 for
CIELAB; WCAG 2.x for luminance, with its own 0.03928 threshold), not from the program."""

import colorsys
import json
import math
import sys

# CSS Color 4: linear sRGB to XYZ (D65), and D65 from its chromaticity 0.3127, 0.3290.
SRGB_TO_XYZ = [
    [506752 / 1228815, 87881 / 245763, 12673 / 70218],
    [87098 / 409605, 175762 / 245763, 12673 / 175545],
    [7918 / 409605, 87881 / 737289, 1001167 / 1053270],
]
WHITE = [0.3127 / 0.3290, 1.0, (1 - 0.3127 - 0.3290) / 0.3290]

MACHADO = {
    "p": [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216],
          [-0.003882, -0.048116, 1.051998]],
    "d": [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413],
          [-0.011820, 0.042940, 0.968881]],
    "t": [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602],
          [0.004733, 0.691367, 0.303900]],
}


def to_linear(v):
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def to_encoded(v):
    return 12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055


def mul(m, v):
    return [sum(m[i][j] * v[j] for j in range(3)) for i in range(3)]


def oklch(lin):
    lms = mul([[0.4122214708, 0.5363325363, 0.0514459929],
               [0.2119034982, 0.6806995451, 0.1073969566],
               [0.0883024619, 0.2817188376, 0.6299787005]], lin)
    l, a, b = mul([[0.2104542553, 0.7936177850, -0.0040720468],
                   [1.9779984951, -2.4285922050, 0.4505937099],
                   [0.0259040371, 0.7827717662, -0.8086757660]],
                  [math.copysign(abs(x) ** (1 / 3), x) for x in lms])
    return [l * 100, math.hypot(a, b), math.degrees(math.atan2(b, a)) % 360]


def lab(lin):
    xyz = mul(SRGB_TO_XYZ, lin)
    eps, kappa = 216 / 24389, 24389 / 27
    f = [math.cbrt(t) if t > eps else (kappa * t + 16) / 116
         for t in (xyz[i] / WHITE[i] for i in range(3))]
    return [116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])]


def luminance(rgb):
    c = [v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4 for v in rgb]
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]


def contrast(y1, y2):
    return (max(y1, y2) + 0.05) / (min(y1, y2) + 0.05)


def entry(hexcode):
    rgb8 = [int(hexcode[i:i + 2], 16) for i in (1, 3, 5)]
    rgb = [v / 255 for v in rgb8]
    lin = [to_linear(v) for v in rgb]
    h, l, s = colorsys.rgb_to_hls(*rgb)
    hv, sv, vv = colorsys.rgb_to_hsv(*rgb)
    k = 1 - max(rgb)
    cmy = [0.0 if k == 1 else (1 - v - k) / (1 - k) for v in rgb]
    y = luminance(rgb)
    sims = {}
    for name, matrix in MACHADO.items():
        out = [min(1.0, max(0.0, v)) for v in mul(matrix, lin)]
        sims[name] = [round(to_encoded(v) * 255) for v in out]
    return {
        "rgb": rgb8,
        "hsl": [h * 360, s * 100, l * 100],
        "hsv": [hv * 360, sv * 100, vv * 100],
        "oklch": oklch(lin),
        "lab": lab(lin),
        "cmyk": [v * 100 for v in cmy] + [k * 100],
        "white": contrast(y, 1.0),
        "black": contrast(y, 0.0),
        "sim": sims,
    }


print(json.dumps({code.upper(): entry(code) for code in sys.argv[1:]}))
