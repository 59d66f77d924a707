#!/usr/bin/env python3
"""Draws axosurf.svg, the program's icon: the default surface (a torus half) as a red wireframe
in the program's axonometry (30 and 20 degrees) on a white rounded square."""
import math
import pathlib

SIZE = 64
ALFA, BETA = math.radians(30), math.radians(20)


def surface(r, s):
    return math.sin(r) * (4 + 2 * math.cos(s)), math.cos(r) * (4 + 2 * math.cos(s)), 2 * math.sin(s)


def project(p):
    x, y, z = p
    u = -x * math.sin(ALFA) + y * math.cos(ALFA)
    v = -(x * math.cos(ALFA) + y * math.sin(ALFA)) * math.sin(BETA) + z * math.cos(BETA)
    # Plane window -6.8..6.8 across the icon, centred a little low.
    return SIZE / 2 + u * SIZE / 13.6, SIZE / 2 + 4 - v * SIZE / 13.6


def polyline(points):
    coords = " ".join(f"{x:.2f},{y:.2f}" for x, y in points)
    return f'  <polyline points="{coords}"/>'


def main():
    steps = 16
    lines = []
    for i in range(steps + 1):
        r = 2 * math.pi * i / steps
        lines.append(polyline(project(surface(r, math.pi + math.pi * j / steps)) for j in range(steps + 1)))
    for j in range(steps // 2 + 1):
        s = math.pi + 2 * math.pi * j / steps
        lines.append(polyline(project(surface(2 * math.pi * i / (2 * steps), s)) for i in range(2 * steps + 1)))
    svg = "\n".join([
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">',
        f'  <rect x="1" y="1" width="{SIZE - 2}" height="{SIZE - 2}" rx="8" fill="#ffffff" stroke="#8a8a8a"/>',
        '  <g fill="none" stroke="#e00000" stroke-width="0.8" stroke-linejoin="round">',
        *lines,
        "  </g>",
        "</svg>",
        "",
    ])
    pathlib.Path(__file__).with_name("axosurf.svg").write_text(svg)


if __name__ == "__main__":
    main()
