#!/usr/bin/env python3
"""Draws the four toolbar bitmap strips of the add-in (32 bpp with alpha).

Usage: make_toolbar_strips.py OUTPUT_DIR

Writes toolbar_small.bmp, toolbar_small_grey.bmp, toolbar_large.bmp and
toolbar_large_grey.bmp. Each strip is a grid of 60 cells per row; only the cells
the module hands out are drawn, the rest stay fully transparent. Shapes are
described in a 0..1 cell space and rendered with supersampling, so the small and
large icons are the same drawing at two sizes.
"""
import math
import os
import struct
import sys

CELLS_PER_ROW = 60
ADDIN_ICON = 64
FONT_SIZE_UP_ICON = 194
SAMPLES = 6  # per axis, per pixel

STRIPS = [
    # file name, width, height, cell size, grey
    ("toolbar_small.bmp", 960, 176, 16, False),
    ("toolbar_small_grey.bmp", 960, 176, 16, True),
    ("toolbar_large.bmp", 1560, 572, 26, False),
    ("toolbar_large_grey.bmp", 1560, 572, 26, True),
]

# Palette (RGBA, straight alpha).
PAGE = (255, 255, 255, 255)
PAGE_EDGE = (74, 96, 122, 255)
FOLD = (206, 218, 232, 255)
TEXT_LINE = (150, 166, 186, 255)
BADGE = (0, 122, 204, 255)
BADGE_EDGE = (0, 84, 150, 255)
GLYPH = (255, 255, 255, 255)
LETTER = (40, 52, 70, 255)
ARROW = (0, 150, 80, 255)


# --- shapes: functions (x, y) -> bool in cell space --------------------------

def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment(ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= half_width * half_width
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            x0, y0 = points[i]
            x1, y1 = points[(i + 1) % n]
            if (y0 > y) != (y1 > y) and x < (x1 - x0) * (y - y0) / (y1 - y0) + x0:
                hit = not hit
        return hit
    return inside


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def outline(outer, inner):
    return minus(outer, inner)


# --- drawings ----------------------------------------------------------------

def addin_icon():
    """A document page with a folded corner, text lines, and a round badge with
    two opposed arrows: translating the page in place."""
    fold = 0.24
    page_poly = [(0.12, 0.05), (0.70 - fold, 0.05), (0.70, 0.05 + fold), (0.70, 0.92), (0.12, 0.92)]
    page_outer = union(polygon(page_poly), rounded_rect(0.12, 0.05 + fold, 0.70, 0.92, 0.06))
    page_inner = polygon([(0.18, 0.11), (0.70 - fold - 0.03, 0.11), (0.64, 0.05 + fold + 0.03),
                          (0.64, 0.86), (0.18, 0.86)])
    corner = polygon([(0.70 - fold, 0.05), (0.70 - fold, 0.05 + fold), (0.70, 0.05 + fold)])
    lines = union(*[segment(0.24, y, x_end, y, 0.032)
                    for y, x_end in ((0.34, 0.56), (0.48, 0.56), (0.62, 0.44), (0.76, 0.40))])
    badge_c = (0.70, 0.70, 0.29)
    badge = circle(*badge_c)
    badge_ring = outline(circle(badge_c[0], badge_c[1], badge_c[2] + 0.045), badge)
    # Two arrows: upper one pointing right, lower one pointing left.
    arrow_w = 0.04
    upper = union(segment(0.56, 0.62, 0.80, 0.62, arrow_w),
                  polygon([(0.77, 0.52), (0.88, 0.62), (0.77, 0.72)]))
    lower = union(segment(0.60, 0.79, 0.84, 0.79, arrow_w),
                  polygon([(0.63, 0.69), (0.52, 0.79), (0.63, 0.89)]))
    return [
        (page_outer, PAGE_EDGE),
        (page_inner, PAGE),
        (corner, FOLD),
        (lines, TEXT_LINE),
        (badge_ring, (255, 255, 255, 255)),
        (badge, BADGE),
        (outline(badge, circle(badge_c[0], badge_c[1], badge_c[2] - 0.035)), BADGE_EDGE),
        (upper, GLYPH),
        (lower, GLYPH),
    ]


def font_size_up_icon():
    """A capital A with a small upward triangle beside it."""
    w = 0.075
    letter = union(segment(0.10, 0.90, 0.36, 0.14, w), segment(0.36, 0.14, 0.62, 0.90, w),
                   segment(0.22, 0.64, 0.50, 0.64, w * 0.85))
    arrow = polygon([(0.80, 0.10), (0.97, 0.36), (0.63, 0.36)])
    stem = segment(0.80, 0.34, 0.80, 0.62, 0.06)
    return [(letter, LETTER), (arrow, ARROW), (stem, ARROW)]


# --- rendering ---------------------------------------------------------------

def over(dst, src, coverage):
    """Composites colour `src` with `coverage` over straight-alpha `dst`."""
    sa = src[3] / 255.0 * coverage
    if sa <= 0:
        return dst
    da = dst[3] / 255.0
    out_a = sa + da * (1 - sa)
    rgb = [(src[i] * sa + dst[i] * da * (1 - sa)) / out_a for i in range(3)]
    return (rgb[0], rgb[1], rgb[2], out_a * 255.0)


def render(layers, size):
    """Returns size*size RGBA tuples (row 0 at the top)."""
    pixels = []
    step = 1.0 / SAMPLES
    for py in range(size):
        for px in range(size):
            colour = (0.0, 0.0, 0.0, 0.0)
            for shape, rgba in layers:
                hits = 0
                for sy in range(SAMPLES):
                    y = (py + (sy + 0.5) * step) / size
                    for sx in range(SAMPLES):
                        if shape((px + (sx + 0.5) * step) / size, y):
                            hits += 1
                if hits:
                    colour = over(colour, rgba, hits / (SAMPLES * SAMPLES))
            pixels.append(colour)
    return pixels


def greyed(rgba):
    """Disabled look: desaturated, lifted toward light grey, a little transparent."""
    r, g, b, a = rgba
    luma = 0.299 * r + 0.587 * g + 0.114 * b
    light = luma * 0.55 + 200 * 0.45
    return (light, light, light, a * 0.75)


def to_bytes(rgba):
    r, g, b, a = (max(0, min(255, int(round(c)))) for c in rgba)
    return bytes((b, g, r, a))


def write_bmp(path, width, height, canvas):
    """32-bpp BI_RGB bottom-up bitmap; the fourth byte of each pixel is alpha."""
    row_bytes = width * 4
    image = bytearray(row_bytes * height)
    for (x, y), rgba in canvas.items():
        offset = (height - 1 - y) * row_bytes + x * 4
        image[offset:offset + 4] = to_bytes(rgba)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(image), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(image), 0, 0, 14 + 40)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(file_header + header + image)
    os.replace(tmp, path)


def place(canvas, cell, size, pixels):
    col, row = cell % CELLS_PER_ROW, cell // CELLS_PER_ROW
    for i, rgba in enumerate(pixels):
        if rgba[3] > 0:
            canvas[(col * size + i % size, row * size + i // size)] = rgba


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out_dir = argv[1]
    os.makedirs(out_dir, exist_ok=True)
    drawn = {}
    for name, width, height, size, grey in STRIPS:
        assert width == CELLS_PER_ROW * size and height % size == 0
        if size not in drawn:
            drawn[size] = (render(addin_icon(), size), render(font_size_up_icon(), size))
        icon, font_up = drawn[size]
        canvas = {}
        place(canvas, ADDIN_ICON, size, [greyed(p) for p in icon] if grey else icon)
        if name == "toolbar_small.bmp":
            place(canvas, FONT_SIZE_UP_ICON, size, font_up)
        write_bmp(os.path.join(out_dir, name), width, height, canvas)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
