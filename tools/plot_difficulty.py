#!/usr/bin/env python3
"""Draws the difficulty table of `curbside --difficulty N` as a bar chart (PNG).

Usage: tools/plot_difficulty.py TABLE.txt OUT.png

One bar per level: the share of first tries won, 0 to 100 %, with the level number under it and
the share above it.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_file  # noqa: E402

# A 3x5 pixel font for the digits and the few letters the chart needs.
GLYPHS = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111",
    "3": "111001111001111", "4": "101101111001001", "5": "111100111001111",
    "6": "111100111101111", "7": "111001010010010", "8": "111101111101111",
    "9": "111101111001111", "%": "101001010100101", ".": "000000000000010",
    " ": "000000000000000", "L": "100100100100111", "E": "111100111100111",
    "V": "101101101101010", "W": "101101101111101", "O": "111101101101111",
    "N": "111101101101101", "F": "111100111100100", "I": "111010010010111",
    "R": "110101110101101", "S": "111100111001111", "T": "111010010010010",
    "Y": "101101010010010", "-": "000000111000000", "P": "110101110100100",
}

WIDTH, HEIGHT = 720, 420
LEFT, RIGHT, TOP, BOTTOM = 70, 20, 50, 60


def read_table(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            level, won, tries, share = line.split()
            rows.append((int(level), int(won), int(tries), float(share)))
    return rows


class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.px = [list(colour) * w for _ in range(h)]

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            row = self.px[y]
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                row[3 * x:3 * x + 3] = colour

    def text(self, x, y, text, colour, scale=2):
        for i, ch in enumerate(text.upper()):
            glyph = GLYPHS.get(ch, GLYPHS[" "])
            for k, bit in enumerate(glyph):
                if bit == "1":
                    gx, gy = k % 3, k // 3
                    self.rect(x + (i * 4 + gx) * scale, y + gy * scale,
                              x + (i * 4 + gx + 1) * scale, y + (gy + 1) * scale, colour)



def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2])
        return 2
    rows = read_table(sys.argv[1])
    if not rows:
        print("no rows in %s" % sys.argv[1])
        return 1
    c = Canvas(WIDTH, HEIGHT, (255, 255, 255))
    plot_h = HEIGHT - TOP - BOTTOM
    grey, ink = (215, 215, 220), (40, 40, 50)
    for pct in range(0, 101, 25):
        y = TOP + plot_h * (1 - pct / 100)
        c.rect(LEFT, y, WIDTH - RIGHT, y + 1, grey)
        c.text(LEFT - 14 - 8 * len(str(pct)), y - 5, "%d%%" % pct, ink)
    c.text(LEFT, 14, "FIRST TRIES WON PER LEVEL", ink, 3)
    slot = (WIDTH - LEFT - RIGHT) / len(rows)
    for i, (level, won, tries, share) in enumerate(rows):
        x0 = LEFT + slot * i + slot * 0.18
        x1 = LEFT + slot * (i + 1) - slot * 0.18
        y = TOP + plot_h * (1 - share / 100)
        shade = int(200 - 1.4 * (100 - share))
        c.rect(x0, y, x1, TOP + plot_h, (250, max(60, shade), 40))
        label = "%d" % round(share)
        c.text((x0 + x1) / 2 - 4 * len(label), y - 14, label, ink)
        c.text((x0 + x1) / 2 - 4 * len(str(level)), TOP + plot_h + 10, str(level), ink)
    c.rect(LEFT, TOP + plot_h, WIDTH - RIGHT, TOP + plot_h + 2, ink)
    c.text(WIDTH / 2 - 20, HEIGHT - 24, "LEVEL", ink)
    png_file.write(sys.argv[2], c.w, c.h, c.px, 3)
    return 0


if __name__ == "__main__":
    sys.exit(main())
