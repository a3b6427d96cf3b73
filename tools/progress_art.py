#!/usr/bin/env python3
"""Draws the progress dialog's artwork: the product image (PNG, 759 x 759) and the
window icon (ICO, 16/32/48). Standard library only; run by the Windows build."""
import math
import struct
import sys
import zlib
from pathlib import Path

BLUE = (39, 127, 218)
LIGHT = (98, 169, 236)
SHEEN = (195, 224, 250)


def smoothstep(edge, x):
    """Anti-aliasing ramp: 1 inside (x <= -edge), 0 outside (x >= edge)."""
    t = min(max((edge - x) / (2 * edge), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def rounded_box(px, py, cx, cy, hw, hh, r):
    """Signed distance to a rounded rectangle centred at (cx, cy)."""
    qx = abs(px - cx) - hw + r
    qy = abs(py - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def pixel(x, y, n):
    """RGBA of the emblem at pixel (x, y) of an n x n canvas."""
    s = n / 759.0
    px, py = (x + 0.5) / s, (y + 0.5) / s
    aa = max(0.75 / s, 0.75)
    tile = rounded_box(px, py, 379.5, 379.5, 370, 370, 150)
    cover = smoothstep(aa, tile)
    if cover <= 0:
        return (0, 0, 0, 0)
    # Diagonal gradient from the bar's highlight to its fill colour.
    colour = mix(LIGHT, BLUE, min(max((px + py) / (2 * 759.0), 0.0), 1.0))
    # A soft sheen band across the tile, as on the progress bar.
    band = abs((px - py) - 120) / 90.0
    if band < 1:
        colour = mix(colour, SHEEN, 0.35 * (1 - band * band))
    # The white letter L: a stem and a foot.
    stem = rounded_box(px, py, 290, 360, 55, 190, 40)
    foot = rounded_box(px, py, 400, 495, 165, 55, 40)
    letter = smoothstep(aa, min(stem, foot))
    colour = mix(colour, (255, 255, 255), letter)
    # Two lines of "text" to the right of the stem: what gets translated.
    for cy, half in ((225, 110), (320, 75)):
        line = rounded_box(px, py, 395 + half, cy, half, 26, 26)
        colour = mix(colour, SHEEN, 0.9 * smoothstep(aa, line))
    return tuple(int(round(c)) for c in colour) + (int(round(255 * cover)),)


def render(n):
    return [[pixel(x, y, n) for x in range(n)] for y in range(n)]


def png_bytes(rows):
    n_h, n_w = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", n_w, n_h, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico_image(rows):
    """One icon image: 32-bit BGRA bitmap (bottom-up) plus its AND mask."""
    n = len(rows)
    info = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(rows) for p in row)
    stride = ((n + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return info + xor + bytes(mask)


def ico_bytes(sizes):
    images = [ico_image(render(n)) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "progress_image.png").write_bytes(png_bytes(render(759)))
    (out / "progress_icon.ico").write_bytes(ico_bytes([16, 32, 48]))


if __name__ == "__main__":
    main()
