#!/usr/bin/env python3
"""Draws the game's icon, a wolf's head on a round night-blue badge:

    packaging/icons/timberpaw.svg          the scalable icon
    packaging/icons/timberpaw-<N>.png      N = 48, 64, 128, 256, 512 pixels

The head is a handful of flat polygons on a 256-unit square, listed once below; the SVG writes
them as paths and the PNGs are rasterised from the same polygons by the small antialiasing
scanline filler here (4 sub-rows per pixel, exact horizontal coverage), so both always match.
Only the standard library is used. Edit the shapes and run it again (a folder as argument
writes the files there instead; the tests compare such a copy with the committed icons):

    python3 packaging/tools/draw_icon.py
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "icons")
SIZES = (48, 64, 128, 256, 512)
UNITS = 256.0
CENTRE = 128.0


def mirrored(right_half):
    """A shape symmetric about x = 128 from its right half, listed top to bottom."""
    left = [(2 * CENTRE - x, y) for x, y in reversed(right_half) if x != CENTRE]
    return right_half + left


def circle(cx, cy, r, segments=96):
    return [(cx + r * math.cos(2 * math.pi * i / segments),
             cy + r * math.sin(2 * math.pi * i / segments)) for i in range(segments)]


def flipped(points):
    return [(2 * CENTRE - x, y) for x, y in reversed(points)]


# The outline of the head: forehead, ears, ruffled cheeks, jaw and chin (right half).
HEAD = mirrored([
    (128, 80), (146, 76), (160, 70), (190, 24), (198, 40), (206, 92),
    (218, 110), (238, 138), (220, 142), (234, 164), (208, 166), (212, 182),
    (186, 184), (166, 206), (146, 226), (128, 234),
])
# The pale mask: brows over the eyes, the muzzle and the throat.
MASK = mirrored([
    (128, 112), (140, 118), (152, 140), (176, 150), (196, 160), (178, 172),
    (160, 176), (150, 206), (138, 224), (128, 228),
])
# The darker saddle from the crown down the bridge of the nose.
BRIDGE = mirrored([
    (128, 82), (142, 79), (146, 96), (136, 114), (131, 150), (128, 156),
])
EAR = [(166, 76), (189, 38), (197, 88)]
EYE = [(142, 134), (154, 124), (172, 124), (162, 136), (150, 140)]
PUPIL = [(155, 127), (162, 126), (164, 132), (156, 136)]
NOSE = mirrored([(128, 186), (142, 184), (146, 192), (136, 202), (128, 206)])
MOUTH = mirrored([(128, 206), (130, 206), (131, 213), (140, 217), (139, 220),
                  (130, 217), (128, 215)])

# (colour RGB, alpha, polygon), painted in order.
SHAPES = [
    ((0xE8, 0xC8, 0x6A), 1.0, circle(CENTRE, CENTRE, 124)),   # moonlit rim
    ((0x1C, 0x2E, 0x4A), 1.0, circle(CENTRE, CENTRE, 116)),   # night sky
    ((0x27, 0x40, 0x62), 1.0, circle(CENTRE, 150, 96)),        # glow behind the head
    ((0x5E, 0x67, 0x73), 1.0, HEAD),
    ((0x3B, 0x42, 0x4D), 1.0, BRIDGE),
    ((0x2A, 0x2F, 0x37), 1.0, EAR),
    ((0x2A, 0x2F, 0x37), 1.0, flipped(EAR)),
    ((0xD9, 0xDC, 0xDF), 1.0, MASK),
    ((0xF2, 0xB2, 0x30), 1.0, EYE),
    ((0xF2, 0xB2, 0x30), 1.0, flipped(EYE)),
    ((0x15, 0x17, 0x1B), 1.0, PUPIL),
    ((0x15, 0x17, 0x1B), 1.0, flipped(PUPIL)),
    ((0x15, 0x17, 0x1B), 1.0, NOSE),
    ((0x4A, 0x50, 0x59), 1.0, MOUTH),
]


def svg():
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
        '  <title>Timberpaw</title>',
    ]
    for colour, alpha, points in SHAPES:
        d = "M" + " L".join("%.2f %.2f" % p for p in points) + " Z"
        opacity = "" if alpha >= 1.0 else ' fill-opacity="%.3f"' % alpha
        lines.append('  <path fill="#%02x%02x%02x"%s d="%s"/>' % (colour + (opacity, d)))
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


SUB_ROWS = 4


def coverage(points, size):
    """Per-pixel coverage (0..1) of a polygon scaled to size x size, even-odd filled."""
    scale = size / UNITS
    pts = [(x * scale, y * scale) for x, y in points]
    edges = [(pts[i], pts[(i + 1) % len(pts)]) for i in range(len(pts))]
    cov = [[0.0] * size for _ in range(size)]
    for py in range(size):
        row = cov[py]
        for s in range(SUB_ROWS):
            y = py + (s + 0.5) / SUB_ROWS
            xs = []
            for (x0, y0), (x1, y1) in edges:
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                a, b = max(a, 0.0), min(b, float(size))
                if b <= a:
                    continue
                ia, ib = int(a), int(b)
                if ia == ib:
                    row[ia] += (b - a) / SUB_ROWS
                    continue
                row[ia] += (ia + 1 - a) / SUB_ROWS
                for ix in range(ia + 1, min(ib, size)):
                    row[ix] += 1.0 / SUB_ROWS
                if ib < size:
                    row[ib] += (b - ib) / SUB_ROWS
    return cov


def raster(size):
    """Straight-alpha RGBA rows, shapes composited over a transparent square."""
    rgba = [[[0.0, 0.0, 0.0, 0.0] for _ in range(size)] for _ in range(size)]
    for colour, alpha, points in SHAPES:
        c = [v / 255.0 for v in colour]
        cov = coverage(points, size)
        for y in range(size):
            for x in range(size):
                a = min(cov[y][x], 1.0) * alpha
                if a <= 0.0:
                    continue
                p = rgba[y][x]
                out_a = a + p[3] * (1.0 - a)
                for k in range(3):
                    p[k] = (c[k] * a + p[k] * p[3] * (1.0 - a)) / out_a
                p[3] = out_a
    return rgba


def png(rgba):
    size = len(rgba)
    raw = bytearray()
    for row in rgba:
        raw.append(0)
        for p in row:
            raw.extend(int(round(max(0.0, min(1.0, v)) * 255)) for v in p)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else OUT
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "timberpaw.svg"), "w", encoding="utf-8") as f:
        f.write(svg())
    for size in SIZES:
        with open(os.path.join(out, "timberpaw-%d.png" % size), "wb") as f:
            f.write(png(raster(size)))


if __name__ == "__main__":
    main()
