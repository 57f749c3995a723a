#!/usr/bin/python3
"""Writes colourtext-reference.tsv: colour texts and the sRGB bytes they stand for.

An independent reference for the colour text parser: each text is paired by hand with
its meaning, and the meaning is converted here with the published CSS colour formulas
(Bradford adaptation derived from its cone matrix, matrices inverted with numpy), not
with the program's code. Columns: text, then red, green and blue as unrounded values
0..255 after clipping, or "-" for text that is no colour.
Run: python3 colourtext_reference.py > colourtext-reference.tsv
"""
import math

import numpy as np

D50 = np.array([0.3457 / 0.3585, 1.0, (1 - 0.3457 - 0.3585) / 0.3585])
D65 = np.array([0.3127 / 0.3290, 1.0, (1 - 0.3127 - 0.3290) / 0.3290])

XYZ_TO_LIN_SRGB = np.array([
    [12831 / 3959, -329 / 214, -1974 / 3959],
    [-851781 / 878810, 1648619 / 878810, 36519 / 878810],
    [705 / 12673, -2585 / 12673, 705 / 667],
])

BRADFORD = np.array([[0.8951, 0.2664, -0.1614], [-0.7502, 1.7135, 0.0367],
                     [0.0389, -0.0685, 1.0296]])
D50_TO_D65 = np.linalg.inv(BRADFORD) @ np.diag((BRADFORD @ D65) / (BRADFORD @ D50)) @ BRADFORD

XYZ_TO_LMS = np.array([
    [0.8190224379967030, 0.3619062600528904, -0.1288737815209879],
    [0.0329836539323885, 0.9292868615863434, 0.0361446663506424],
    [0.0481771893596242, 0.2642395317527308, 0.6335478284694309],
])
LMS_TO_OKLAB = np.array([
    [0.2104542683093140, 0.7936177747023054, -0.0040720430116193],
    [1.9779985324311684, -2.4285922420485799, 0.4505937096174110],
    [0.0259040424655478, 0.7827717124575296, -0.8086757549230774],
])


def gam(v):
    a = abs(v)
    e = 1.055 * a ** (1 / 2.4) - 0.055 if a > 0.0031308 else 12.92 * a
    return math.copysign(e, v)


def from_linear(rgb):
    return [min(max(gam(v), 0.0), 1.0) * 255 for v in rgb]


def from_srgb(rgb):
    return [min(max(v, 0.0), 1.0) * 255 for v in rgb]


def hsl(h, s, l):
    h %= 360
    a = s * min(l, 1 - l)

    def f(n):
        k = (n + h / 30) % 12
        return l - a * max(-1, min(k - 3, 9 - k, 1))
    return [f(0), f(8), f(4)]


def hwb(h, w, b):
    if w + b >= 1:
        g = w / (w + b)
        return from_srgb([g, g, g])
    return from_srgb([c * (1 - w - b) + w for c in hsl(h, 1, 0.5)])


def lab(L, a, b):
    kappa, eps = 24389 / 27, 216 / 24389
    f1 = (L + 16) / 116
    f0 = a / 500 + f1
    f2 = f1 - b / 200
    xyz = np.array([
        f0 ** 3 if f0 ** 3 > eps else (116 * f0 - 16) / kappa,
        ((L + 16) / 116) ** 3 if L > kappa * eps else L / kappa,
        f2 ** 3 if f2 ** 3 > eps else (116 * f2 - 16) / kappa,
    ]) * D50
    return from_linear(XYZ_TO_LIN_SRGB @ (D50_TO_D65 @ xyz))


def lch(L, C, h):
    return lab(L, C * math.cos(math.radians(h)), C * math.sin(math.radians(h)))


def oklab(L, a, b):
    lms = np.linalg.inv(LMS_TO_OKLAB) @ np.array([L, a, b])
    return from_linear(XYZ_TO_LIN_SRGB @ (np.linalg.inv(XYZ_TO_LMS) @ lms ** 3))


def oklch(L, C, h):
    return oklab(L, C * math.cos(math.radians(h)), C * math.sin(math.radians(h)))


def rgb(r, g, b):
    return from_srgb([r / 255, g / 255, b / 255])


def hexa(value):
    return rgb(value >> 16, (value >> 8) & 255, value & 255)


# Published anchors: the deep red of the CSS colour examples, in three notations.
for check in (lab(29.2345, 39.3825, 20.0664), lch(29.2345, 44.2, 27),
              oklch(0.40101, 0.12332, 21.555)):
    assert [round(v) for v in check] == [125, 35, 41], check

ROWS = [
    ("#336699", hexa(0x336699)),
    ("336699", hexa(0x336699)),
    ("#336699;", hexa(0x336699)),
    ("  #ABCDEF ;\n", hexa(0xABCDEF)),
    ("#f80", hexa(0xff8800)),
    ("f80", hexa(0xff8800)),
    ("#f80c", hexa(0xff8800)),
    ("#33669980", hexa(0x336699)),
    ("#12345", None),
    ("#1234567", None),
    ("#GG0000", None),
    ("rgb(51, 102, 153)", rgb(51, 102, 153)),
    ("rgb(51 102 153)", rgb(51, 102, 153)),
    ("rgba(51, 102, 153, 0.5)", rgb(51, 102, 153)),
    ("rgb(51 102 153 / 50%)", rgb(51, 102, 153)),
    ("rgb(20%, 40%, 60%)", rgb(51, 102, 153)),
    ("RGB(100% 0% 50%);", from_srgb([1, 0, 0.5])),
    ("rgb(300, -5, 127.6)", from_srgb([1, 0, 127.6 / 255])),
    ("rgb(51, 102)", None),
    ("rgb(51, 102, 153, 1, 2)", None),
    ("rgb(1 2 3 / 4 / 5)", None),
    ("rgb(a, b, c)", None),
    ("hsl(210 50% 40%)", from_srgb(hsl(210, 0.5, 0.4))),
    ("hsl(210, 50%, 40%)", from_srgb(hsl(210, 0.5, 0.4))),
    ("hsla(210, 50%, 40%, 0.3)", from_srgb(hsl(210, 0.5, 0.4))),
    ("hsl(0.5turn 100% 25%)", from_srgb(hsl(180, 1, 0.25))),
    ("hsl(3.14159rad 100% 25%)", from_srgb(hsl(180, 1, 0.25))),
    ("hsl(-90deg 80% 60%)", from_srgb(hsl(270, 0.8, 0.6))),
    ("hsl(200grad 100% 25%)", from_srgb(hsl(180, 1, 0.25))),
    ("hsl(120 100% 50% / .5)", from_srgb(hsl(120, 1, 0.5))),
    ("hwb(194 0% 0%)", hwb(194, 0, 0)),
    ("hwb(30 20% 30%)", hwb(30, 0.2, 0.3)),
    ("hwb(30 70% 60%)", hwb(30, 0.7, 0.6)),
    ("lab(29.2345% 39.3825 20.0664)", lab(29.2345, 39.3825, 20.0664)),
    ("lab(52.2345 40.1645 59.9971)", lab(52.2345, 40.1645, 59.9971)),
    ("lab(60 -50% 30% / 0.4)", lab(60, -62.5, 37.5)),
    ("lch(29.2345% 44.2 27)", lch(29.2345, 44.2, 27)),
    ("lch(52.2345% 72.2 56.2deg)", lch(52.2345, 72.2, 56.2)),
    ("lch(90 150 140)", lch(90, 150, 140)),
    ("oklab(40.101% 0.1147 0.0453)", oklab(0.40101, 0.1147, 0.0453)),
    ("oklab(0.7 -0.1 -0.1)", oklab(0.7, -0.1, -0.1)),
    ("oklab(59.686% 25% 30%)", oklab(0.59686, 0.1, 0.12)),
    ("oklch(40.101% 0.12332 21.555)", oklch(0.40101, 0.12332, 21.555)),
    ("oklch(0.7 0.1 250)", oklch(0.7, 0.1, 250)),
    ("oklch(62.8% 0.2577 29.23)", oklch(0.628, 0.2577, 29.23)),
    ("oklch(90% 0.4 140)", oklch(0.9, 0.4, 140)),
    ("oklch(0.5 0.1 none)", oklch(0.5, 0.1, 0)),
    ("rebeccapurple", hexa(0x663399)),
    ("DarkGray", hexa(0xA9A9A9)),
    ("gray", hexa(0x808080)),
    ("green;", hexa(0x008000)),
    ("bad", hexa(0xBBAADD)),
    ("Sonnenuntergang", None),
    ("transparent", None),
    ("#FF8001 rot", None),
    ("#FF8001\n#000000", None),
    ("", None),
    ("colour(1 2 3)", None),
    ("rgb(1 2 3", None),
    ("oklch(0.5 0.1 20%)", None),
]

for text, value in ROWS:
    escaped = text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")
    if value is None:
        print(f"{escaped}\t-")
    else:
        print(escaped + "\t" + "\t".join(f"{v:.6f}" for v in value))
