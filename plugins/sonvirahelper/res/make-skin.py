#!/usr/bin/env python3
"""Draws the skin of the virtual display window: the display module seen
from the front, 271 x 178 pixels, 24 bits. Pure green (0, 255, 0) marks what
is see-through (the corners around the rounded circuit board); the glass
lies under the placeholder of dialog 12000, (40, 39) to (232, 143).

usage: make-skin.py OUTPUT.bmp"""
import struct
import sys

W, H = 271, 178
KEY = (0, 255, 0)
BOARD = (22, 92, 52)
TRACE = (34, 120, 70)
BEZEL = (24, 24, 24)
GLASS = (168, 184, 120)
PAD = (196, 170, 90)
HOLE = (60, 60, 60)
GLASS_RECT = (40, 39, 232, 143)


def inside_board(x, y, r=14):
    cx = min(max(x, r), W - 1 - r)
    cy = min(max(y, r), H - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour(x, y):
    if not inside_board(x, y):
        return KEY
    gl, gt, gr, gb = GLASS_RECT
    if gl <= x < gr and gt <= y < gb:
        return GLASS
    if gl - 6 <= x < gr + 6 and gt - 6 <= y < gb + 6:
        return BEZEL
    for cx, cy in ((14, 14), (W - 15, 14), (14, H - 15), (W - 15, H - 15)):
        if circle(x, y, cx, cy, 6):
            return HOLE if circle(x, y, cx, cy, 3) else PAD
    # The connector along the top edge.
    if 8 <= y < 20 and 80 <= x < 192 and (x - 80) % 8 < 5:
        return PAD
    # Five LEDs under the glass, then the infrared receiver.
    for i in range(5):
        if circle(x, y, 70 + i * 24, 162, 5):
            return (200, 30, 30) if circle(x, y, 70 + i * 24, 162, 3) else BEZEL
    if circle(x, y, 222, 162, 8):
        return (40, 20, 40)
    if y in (30, 152) and 24 <= x < W - 24:
        return TRACE
    return BOARD


def main():
    row = W * 3
    pad = (4 - row % 4) % 4
    pixels = bytearray()
    for y in range(H - 1, -1, -1):
        for x in range(W):
            r, g, b = colour(x, y)
            pixels += bytes((b, g, r))
        pixels += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(sys.argv[1], "wb") as out:
        out.write(header + info + pixels)


if __name__ == "__main__":
    main()
