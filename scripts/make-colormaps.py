#!/usr/bin/env python3
"""Writes scene/colormap_tables.h: 256 colours for each colour map of filled surfaces.

The sequential maps pass through their published key colours (ten evenly spaced samples of each),
with the colours between them interpolated along straight lines in CIELAB, so that equal steps of
the mapped value look equally large. gray runs linearly in lightness from black to white. coolwarm
is the diverging map from blue (59, 76, 192) through a light grey to red (180, 4, 38), interpolated
in the polar Msh form of CIELAB so that both halves keep their saturation until the grey middle.
Run it again only to change a map; the build uses the written table.
"""
import math
import sys

KEYS = {
    "viridis": "440154 482878 3e4a89 31688e 26828e 1f9e89 35b779 6dcd59 b4de2c fde725",
    "cividis": "00204d 00336f 39486b 575c6d 707173 8a8779 a69d75 c4b56c e4cf5b ffea46",
    "magma": "000004 180f3e 451077 721f81 9f2f7f cd4071 f1605d fd9567 fec98d fcfdbf",
}
WHITE = (0.95047, 1.0, 1.08883)  # D65


def to_linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def from_linear(c):
    c = 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055
    return min(255, max(0, int(math.floor(c * 255.0 + 0.5))))


def rgb_to_lab(rgb):
    r, g, b = (to_linear(v) for v in rgb)
    xyz = (0.4124 * r + 0.3576 * g + 0.1805 * b, 0.2126 * r + 0.7152 * g + 0.0722 * b,
           0.0193 * r + 0.1192 * g + 0.9505 * b)
    f = [t ** (1 / 3) if t > (6 / 29) ** 3 else t / (3 * (6 / 29) ** 2) + 4 / 29
         for t in (xyz[k] / WHITE[k] for k in range(3))]
    return (116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2]))


def lab_to_rgb(lab):
    fy = (lab[0] + 16) / 116
    f = (fy + lab[1] / 500, fy, fy - lab[2] / 200)
    x, y, z = (WHITE[k] * (t ** 3 if t > 6 / 29 else 3 * (6 / 29) ** 2 * (t - 4 / 29)) for k, t in enumerate(f))
    lin = (3.2406 * x - 1.5372 * y - 0.4986 * z, -0.9689 * x + 1.8758 * y + 0.0415 * z,
           0.0557 * x - 0.2040 * y + 1.0570 * z)
    return tuple(from_linear(min(1.0, max(0.0, c))) for c in lin)


def hex_rgb(text):
    return tuple(int(text[k:k + 2], 16) for k in (0, 2, 4))


def sequential(keys):
    labs = [rgb_to_lab(hex_rgb(k)) for k in keys.split()]
    out = []
    for i in range(256):
        t = i / 255 * (len(labs) - 1)
        k = min(int(t), len(labs) - 2)
        u = t - k
        out.append(lab_to_rgb(tuple(labs[k][c] * (1 - u) + labs[k + 1][c] * u for c in range(3))))
    return out


def gray():
    return [lab_to_rgb((100.0 * i / 255, 0.0, 0.0)) for i in range(256)]


def msh(lab):
    m = math.sqrt(sum(c * c for c in lab))
    return (m, math.acos(lab[0] / m) if m > 0 else 0.0, math.atan2(lab[2], lab[1]))


def lab_of(m, s, h):
    return (m * math.cos(s), m * math.sin(s) * math.cos(h), m * math.sin(s) * math.sin(h))


def hue_spin(sat, unsat_m):
    m, s, h = sat
    if m >= unsat_m - 0.1:
        return h
    spin = s * math.sqrt(unsat_m * unsat_m - m * m) / (m * math.sin(s))
    return h + spin if h > -math.pi / 3 else h - spin


def coolwarm():
    a, b = msh(rgb_to_lab((59, 76, 192))), msh(rgb_to_lab((180, 4, 38)))
    out = []
    for i in range(256):
        t = i / 255
        m1, s1, h1 = a
        m2, s2, h2 = b
        if s1 > 0.05 and s2 > 0.05 and abs(h1 - h2) > math.pi / 3:
            mid = max(m1, m2, 88.0)
            if t < 0.5:
                m2, s2, h2 = mid, 0.0, 0.0
                t *= 2
            else:
                m1, s1, h1 = mid, 0.0, 0.0
                t = 2 * t - 1
        if s1 < 0.05 < s2:
            h1 = hue_spin((m2, s2, h2), m1)
        elif s2 < 0.05 < s1:
            h2 = hue_spin((m1, s1, h1), m2)
        out.append(lab_to_rgb(lab_of((1 - t) * m1 + t * m2, (1 - t) * s1 + t * s2, (1 - t) * h1 + t * h2)))
    return out


def main(path):
    maps = [("Viridis", sequential(KEYS["viridis"])), ("Cividis", sequential(KEYS["cividis"])),
            ("Magma", sequential(KEYS["magma"])), ("Gray", gray()), ("Coolwarm", coolwarm())]
    with open(path, "w") as out:
        out.write("// Written by scripts/make-colormaps.py: 256 colours (red, green, blue) of each colour map.\n")
        out.write("#pragma once\n\n#include <array>\n#include <cstdint>\n\nnamespace axo::colormaps {\n\n")
        out.write("using Table = std::array<std::array<uint8_t, 3>, 256>;\n\n")
        for name, table in maps:
            out.write(f"inline constexpr Table k{name}{{{{\n")
            for k in range(0, 256, 4):
                out.write("    " + " ".join("{%d, %d, %d}," % c for c in table[k:k + 4]) + "\n")
            out.write("}};\n\n")
        out.write("}  // namespace axo::colormaps\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "scene/colormap_tables.h")
