#!/usr/bin/env python3
"""Draws the splash logo, res/logo.bmp: 256x243, 24-bit. A gradient panel
with a stylised window holding a task list, and the word VANTORIX in a
small block font of its own. Deterministic, standard library only."""
import struct
import sys
from pathlib import Path

W, H = 256, 243

# 5x7 block letters, one string of five cells per row ('#' set).
FONT = {
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
}


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("logo.bmp")
    top, bottom = (18, 40, 92), (20, 118, 128)
    px = [[mix(top, bottom, y / (H - 1)) for _ in range(W)] for y in range(H)]

    def rect(x0, y0, x1, y1, colour):  # half-open
        for y in range(max(0, y0), min(H, y1)):
            for x in range(max(0, x0), min(W, x1)):
                px[y][x] = colour

    def shade(x0, y0, x1, y1, amount):  # darken for a soft shadow
        for y in range(y0, y1):
            for x in range(x0, x1):
                px[y][x] = tuple(int(c * amount) for c in px[y][x])

    # The window: shadow, frame, title bar with its buttons, a list of tasks.
    wx0, wy0, wx1, wy1 = 44, 22, 212, 164
    shade(wx0 + 6, wy0 + 6, wx1 + 6, wy1 + 6, 0.6)
    rect(wx0, wy0, wx1, wy1, (235, 240, 245))
    for y in range(wy0, wy0 + 20):
        rect(wx0, y, wx1, y + 1, mix((40, 80, 170), (70, 120, 210), (y - wy0) / 19))
    for i, colour in enumerate([(230, 90, 80), (240, 190, 70), (110, 200, 110)]):
        bx = wx1 - 16 - i * 14
        rect(bx, wy0 + 6, bx + 8, wy0 + 14, colour)
    rect(wx0 + 8, wy0 + 8, wx0 + 70, wy0 + 12, (200, 215, 240))  # caption text
    row_y = wy0 + 30
    widths = [96, 78, 110, 64, 88]
    for i, width in enumerate(widths):
        y = row_y + i * 22
        if i == 1:  # the selected task
            rect(wx0 + 6, y - 5, wx1 - 6, y + 11, (60, 180, 90))
            rect(wx0 + 6, y + 11, wx1 - 6, y + 13, (30, 120, 60))
            ink, dot = (255, 255, 255), (255, 255, 255)
        else:
            ink, dot = (150, 160, 175), (60, 90, 160)
        rect(wx0 + 14, y, wx0 + 22, y + 6, dot)
        rect(wx0 + 30, y + 1, wx0 + 30 + width, y + 5, ink)
    rect(wx0, wy0, wx1, wy0 + 1, (20, 40, 90))  # outline
    rect(wx0, wy1 - 1, wx1, wy1, (20, 40, 90))
    rect(wx0, wy0, wx0 + 1, wy1, (20, 40, 90))
    rect(wx1 - 1, wy0, wx1, wy1, (20, 40, 90))

    # The name, each cell a 4x4 block, with a one-pixel drop shadow.
    word, cell, gap = "VANTORIX", 4, 4
    text_w = len(word) * 5 * cell + (len(word) - 1) * gap
    tx, ty = (W - text_w) // 2, 190
    for layer, (dx, colour) in enumerate([(2, (10, 25, 50)), (0, (255, 255, 255))]):
        for n, letter in enumerate(word):
            lx = tx + n * (5 * cell + gap)
            for r, row in enumerate(FONT[letter]):
                for c, bit in enumerate(row):
                    if bit == "#":
                        x, y = lx + c * cell + dx, ty + r * cell + dx
                        rect(x, y, x + cell, y + cell, colour)
    rect(tx, ty + 7 * cell + 8, tx + text_w, ty + 7 * cell + 10, (110, 200, 110))

    row_bytes = W * 3  # already a multiple of 4
    pixels = bytearray()
    for row in reversed(px):
        for r, g, b in row:
            pixels += bytes((b, g, r))
        pixels += bytes(row_bytes - W * 3)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    out.write_bytes(header + info + bytes(pixels))


if __name__ == "__main__":
    main()
