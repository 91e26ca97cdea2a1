#!/usr/bin/env python3
"""Draws the tandemw icon, a tandem bicycle on a blue tile, and writes it as
tandemw.ico beside this script: one 32x32 image with a 16-colour palette (it
draws with six colours, and every byte of it ships in every application).

Run it again after changing the drawing; the .ico is committed with it.
"""
import math
import os
import struct

SIZE = 32
TRANSPARENT, TILE, EDGE, WHEEL, FRAME, SEAT = range(6)
# Palette entries as (red, green, blue); the rest of the 16 stay black.
COLOURS = {
    TRANSPARENT: (0, 0, 0),
    TILE: (31, 78, 140),
    EDGE: (16, 44, 84),
    WHEEL: (245, 245, 245),
    FRAME: (245, 160, 40),
    SEAT: (40, 40, 40),
}


def draw():
    pixels = [[TRANSPARENT] * SIZE for _ in range(SIZE)]

    def plot(x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            pixels[y][x] = colour

    # A tile with rounded corners and a darker rim.
    radius = 5
    for y in range(SIZE):
        for x in range(SIZE):
            cx = min(max(x, radius), SIZE - 1 - radius)
            cy = min(max(y, radius), SIZE - 1 - radius)
            d = math.hypot(x - cx, y - cy)
            if d <= radius:
                pixels[y][x] = EDGE if d > radius - 1.2 or x in (0, SIZE - 1) or y in (0, SIZE - 1) else TILE

    def ring(cx, cy, r):
        for y in range(SIZE):
            for x in range(SIZE):
                if abs(math.hypot(x - cx, y - cy) - r) < 0.75:
                    plot(x, y, WHEEL)
        plot(round(cx), round(cy), WHEEL)

    def line(x0, y0, x1, y1, colour):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            plot(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), colour)

    ring(9, 21, 5)
    ring(23, 21, 5)
    # Two frames joined at the middle, as on a bicycle for two.
    line(9, 21, 12, 13, FRAME)
    line(12, 13, 16, 21, FRAME)
    line(16, 21, 20, 13, FRAME)
    line(20, 13, 23, 21, FRAME)
    line(12, 13, 20, 13, FRAME)
    line(9, 21, 23, 21, FRAME)
    for seat in (11, 19):
        line(seat - 1, 10, seat + 1, 10, SEAT)
        line(seat, 10, seat + 1, 12, FRAME)
    line(22, 9, 24, 9, SEAT)
    line(22, 10, 21, 13, FRAME)
    return pixels


def ico(pixels):
    palette = b"".join(struct.pack("<BBBB", *reversed(COLOURS.get(i, (0, 0, 0))), 0) for i in range(16))
    rows = list(reversed(pixels))  # bottom-up
    # Two pixels a byte, the left one in the high half.
    xor = b"".join(bytes(row[x] << 4 | row[x + 1] for x in range(0, SIZE, 2)) for row in rows)
    mask = b""
    for row in rows:
        bits = 0
        for x, colour in enumerate(row):
            if colour == TRANSPARENT:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tandemw.ico")
    with open(target, "wb") as f:
        f.write(ico(draw()))
    print("wrote", target)
