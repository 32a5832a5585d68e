#!/usr/bin/env python3
"""Draws the program's icon, res/vantorix.ico: a small window holding a task
list whose selected row is a green bar. Two images, 32x32 and 16x16, 16
colours (4 bits per pixel) each. Deterministic, standard library only."""
import struct
import sys
from pathlib import Path

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DKGREEN, NAVY, SILVER, GREY, GREEN, BLUE, WHITE = 0, 2, 4, 7, 8, 10, 12, 15
CLEAR = None  # transparent


def draw(size):
    """The picture as rows of palette indices (None: transparent), top row first."""
    px = [[CLEAR] * size for _ in range(size)]

    def rect(x0, y0, x1, y1, colour):  # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = colour

    if size == 32:
        rect(1, 3, 30, 28, BLACK)        # outline
        rect(2, 4, 29, 8, NAVY)          # title bar
        rect(3, 5, 22, 7, BLUE)
        rect(25, 5, 28, 7, SILVER)       # close box
        rect(2, 9, 29, 27, WHITE)        # client area
        rows = [(12, GREY), (16, None), (20, GREY), (24, GREY)]
        for y, colour in rows:
            if colour is None:           # the selected task: a green bar
                rect(4, y - 1, 27, y + 1, GREEN)
                rect(4, y + 1, 27, y + 1, DKGREEN)
            else:
                rect(5, y, 6, y, NAVY)   # a bullet and a task name
                rect(9, y, 24, y, colour)
        rect(2, 29, 30, 29, GREY)        # shadow
        rect(31, 4, 31, 29, GREY)
    else:
        rect(0, 1, 15, 14, BLACK)
        rect(1, 2, 14, 4, NAVY)
        rect(2, 3, 11, 3, BLUE)
        rect(12, 3, 13, 3, SILVER)
        rect(1, 5, 14, 13, WHITE)
        rect(3, 7, 12, 7, GREY)
        rect(2, 9, 13, 10, GREEN)
        rect(3, 12, 12, 12, GREY)
    return px


def image_data(size):
    px = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    xor = bytearray()
    row_bytes = ((size * 4 + 31) // 32) * 4
    for row in reversed(px):  # bottom-up
        line = bytearray(row_bytes)
        for x, colour in enumerate(row):
            value = 0 if colour is None else colour
            line[x // 2] |= value << (4 if x % 2 == 0 else 0)
        xor += line
    mask = bytearray()
    mask_bytes = ((size + 31) // 32) * 4
    for row in reversed(px):
        line = bytearray(mask_bytes)
        for x, colour in enumerate(row):
            if colour is None:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + palette + bytes(xor) + bytes(mask)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("vantorix.ico")
    images = [image_data(32), image_data(16)]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, blob in zip((32, 16), images):
        data += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    out.write_bytes(data + b"".join(images))


if __name__ == "__main__":
    main()
