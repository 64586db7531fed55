#!/usr/bin/env python3
"""Draws the game's user-interface pictures: rounded panels and buttons, the countdown ring and
the icons (coin, gear, car, lock, play, music, sound, vibration).

Usage: tools/make_ui.py [--check] [assets folder]   (default: assets/ of this repository)
       --check writes nothing and fails when a committed picture differs from what it would draw.

Writes Sprites/*.png. Shapes are white (or in their own fixed colours, for the icons) so that an
image's colour tints them; each is drawn from signed distances with a one-pixel soft edge, so the
output is the same on every machine. Panels and buttons come in the aspect ratios the layouts
use, since an image stretches its picture to its rectangle.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_file  # noqa: E402


def clamp(x, lo=0.0, hi=1.0):
    return lo if x < lo else hi if x > hi else x


def coverage(d):
    """Signed distance in pixels (negative inside) to a soft one-pixel edge."""
    return clamp(0.5 - d)


def rounded_box(px, py, cx, cy, hw, hh, r):
    qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def segment(px, py, ax, ay, bx, by, r):
    abx, aby = bx - ax, by - ay
    u = clamp(((px - ax) * abx + (py - ay) * aby) / (abx * abx + aby * aby))
    return math.hypot(px - ax - u * abx, py - ay - u * aby) - r


def triangle(px, py, a, b, c):
    """Distance to a triangle (points counter-clockwise or clockwise)."""
    def edge(p, q):
        return segment(px, py, p[0], p[1], q[0], q[1], 0.0)
    d = min(edge(a, b), edge(b, c), edge(c, a))
    def side(p, q):
        return (q[0] - p[0]) * (py - p[1]) - (q[1] - p[1]) * (px - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    inside = (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return -d if inside else d


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def paint(self, distance, colour):
        """Lays `colour` (r, g, b, a in 0..1) where distance(x, y) < 0, over what is there."""
        self.shade(distance, colour, colour)

    def shade(self, distance, top, bottom):
        """Like paint, in a colour that runs from `top` to `bottom` down the picture."""
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            colour = [top[k] + (bottom[k] - top[k]) * t for k in range(4)]
            for x in range(self.w):
                a = coverage(distance(x + 0.5, y + 0.5)) * colour[3]
                if a <= 0.0:
                    continue
                p = self.px[y * self.w + x]
                out_a = a + p[3] * (1 - a)
                for k in range(3):
                    p[k] = (colour[k] * a + p[k] * p[3] * (1 - a)) / out_a
                p[3] = out_a

    def rows(self):
        out = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                p = self.px[y * self.w + x]
                row += bytes(int(round(clamp(v) * 255)) for v in p)
            out.append(bytes(row))
        return out


# ---------------------------------------------------------------------------------------------
# Panels and buttons: white, lighter at the top, with a darker lip along the bottom, so a tint
# gives a raised, rounded button in the tint's colour.

def button(w, h, radius):
    p = Picture(w, h)
    lip = max(3, h // 12)
    p.paint(lambda x, y: rounded_box(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, radius),
            (0.62, 0.62, 0.66, 1))
    p.shade(lambda x, y: rounded_box(x, y, w / 2, (h - lip) / 2, w / 2 - 1, (h - lip) / 2 - 1,
                                     radius), (1, 1, 1, 1), (0.86, 0.86, 0.88, 1))
    p.paint(lambda x, y: rounded_box(x, y, w / 2, h * 0.22, w / 2 - radius * 0.8, h * 0.1,
                                     h * 0.1), (1, 1, 1, 0.35))
    return p


def panel(w, h, radius):
    """A flat card with a soft shadow below it."""
    p = Picture(w, h)
    p.paint(lambda x, y: rounded_box(x, y, w / 2, h / 2 + 3, w / 2 - 2, h / 2 - 4, radius) - 2,
            (0, 0, 0, 0.18))
    p.paint(lambda x, y: rounded_box(x, y, w / 2, h / 2 - 1, w / 2 - 4, h / 2 - 5, radius),
            (1, 1, 1, 1))
    return p


def ring(size):
    p = Picture(size, size)
    c = size / 2
    p.paint(lambda x, y: abs(circle(x, y, c, c, size * 0.4)) - size * 0.07, (1, 1, 1, 1))
    return p


def disc(size):
    p = Picture(size, size)
    c = size / 2
    p.paint(lambda x, y: circle(x, y, c, c, size / 2 - 1), (1, 1, 1, 1))
    return p


# ---------------------------------------------------------------------------------------------
# Icons, in their own colours.

GOLD, GOLD_DARK = (1.0, 0.8, 0.15, 1), (0.85, 0.55, 0.05, 1)
INK = (0.15, 0.16, 0.22, 1)
WHITE = (1, 1, 1, 1)


def coin(s):
    p = Picture(s, s)
    c = s / 2
    p.paint(lambda x, y: circle(x, y, c, c + s * 0.03, s * 0.45), GOLD_DARK)
    p.paint(lambda x, y: circle(x, y, c, c - s * 0.01, s * 0.44), GOLD)
    p.paint(lambda x, y: abs(circle(x, y, c, c, s * 0.33)) - s * 0.025, GOLD_DARK)
    # A star stamped on the face.
    star = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        r = s * (0.22 if k % 2 == 0 else 0.09)
        star.append((c + r * math.cos(a), c + r * math.sin(a)))
    tris = [(star[k], star[(k + 1) % 10], (c, c)) for k in range(10)]
    p.paint(lambda x, y: min(triangle(x, y, *t) for t in tris), GOLD_DARK)
    return p


def gear(s, colour=WHITE):
    p = Picture(s, s)
    c = s / 2

    def d(x, y):
        a = math.atan2(y - c, x - c)
        r = math.hypot(x - c, y - c)
        teeth = s * 0.36 + s * 0.07 * clamp(math.cos(8 * a) * 3.0, -1, 1)
        body = r - teeth
        return max(body, -(r - s * 0.14))

    p.paint(d, colour)
    return p


def car_icon(s, colour=WHITE):
    p = Picture(s, s)
    body = lambda x, y: rounded_box(x, y, s * 0.5, s * 0.58, s * 0.42, s * 0.12, s * 0.07)
    top = lambda x, y: rounded_box(x, y, s * 0.46, s * 0.42, s * 0.22, s * 0.12, s * 0.08)
    wheels = lambda x, y: min(circle(x, y, s * 0.27, s * 0.71, s * 0.1),
                              circle(x, y, s * 0.73, s * 0.71, s * 0.1))
    p.paint(lambda x, y: min(body(x, y), top(x, y)), colour)
    p.paint(lambda x, y: min(rounded_box(x, y, s * 0.38, s * 0.43, s * 0.08, s * 0.06, s * 0.02),
                             rounded_box(x, y, s * 0.57, s * 0.43, s * 0.08, s * 0.06, s * 0.02)),
            (0.45, 0.65, 0.85, 1))
    p.paint(lambda x, y: wheels(x, y) + 0, INK)
    p.paint(lambda x, y: min(circle(x, y, s * 0.27, s * 0.71, s * 0.04),
                             circle(x, y, s * 0.73, s * 0.71, s * 0.04)), (0.8, 0.8, 0.82, 1))
    return p


def lock(s):
    p = Picture(s, s)
    p.paint(lambda x, y: max(abs(circle(x, y, s * 0.5, s * 0.4, s * 0.17)) - s * 0.055,
                             y - s * 0.5), (0.75, 0.77, 0.8, 1))
    p.paint(lambda x, y: min(segment(x, y, s * 0.33, s * 0.4, s * 0.33, s * 0.52, s * 0.055),
                             segment(x, y, s * 0.67, s * 0.4, s * 0.67, s * 0.52, s * 0.055)),
            (0.75, 0.77, 0.8, 1))
    p.paint(lambda x, y: rounded_box(x, y, s * 0.5, s * 0.66, s * 0.28, s * 0.2, s * 0.06), GOLD)
    p.paint(lambda x, y: min(circle(x, y, s * 0.5, s * 0.62, s * 0.06),
                             segment(x, y, s * 0.5, s * 0.62, s * 0.5, s * 0.74, s * 0.03)),
            GOLD_DARK)
    return p


def play(s, colour=WHITE):
    p = Picture(s, s)
    a, b, c = (s * 0.32, s * 0.2), (s * 0.32, s * 0.8), (s * 0.8, s * 0.5)
    p.paint(lambda x, y: triangle(x, y, a, b, c) - s * 0.03, colour)
    return p


def music(s, colour=WHITE):
    p = Picture(s, s)
    p.paint(lambda x, y: min(circle(x, y, s * 0.3, s * 0.74, s * 0.12),
                             circle(x, y, s * 0.7, s * 0.66, s * 0.12),
                             segment(x, y, s * 0.41, s * 0.74, s * 0.41, s * 0.2, s * 0.035),
                             segment(x, y, s * 0.81, s * 0.66, s * 0.81, s * 0.12, s * 0.035),
                             segment(x, y, s * 0.41, s * 0.22, s * 0.81, s * 0.14, s * 0.06)),
            colour)
    return p


def speaker(s, colour=WHITE):
    p = Picture(s, s)
    box_d = lambda x, y: rounded_box(x, y, s * 0.25, s * 0.5, s * 0.09, s * 0.12, s * 0.02)
    cone = lambda x, y: triangle(x, y, (s * 0.25, s * 0.5), (s * 0.52, s * 0.2), (s * 0.52, s * 0.8))
    waves = lambda x, y: min(
        max(abs(circle(x, y, s * 0.5, s * 0.5, s * r)) - s * 0.035, -(x - s * 0.6))
        for r in (0.2, 0.33))
    p.paint(lambda x, y: min(box_d(x, y), cone(x, y), waves(x, y)), colour)
    return p


def vibration(s, colour=WHITE):
    p = Picture(s, s)
    p.paint(lambda x, y: max(rounded_box(x, y, s * 0.5, s * 0.5, s * 0.16, s * 0.3, s * 0.05),
                             -rounded_box(x, y, s * 0.5, s * 0.48, s * 0.1, s * 0.22, s * 0.01)),
            colour)
    p.paint(lambda x, y: min(
        segment(x, y, s * 0.2, s * 0.35, s * 0.2, s * 0.65, s * 0.03),
        segment(x, y, s * 0.8, s * 0.35, s * 0.8, s * 0.65, s * 0.03),
        segment(x, y, s * 0.1, s * 0.42, s * 0.1, s * 0.58, s * 0.03),
        segment(x, y, s * 0.9, s * 0.42, s * 0.9, s * 0.58, s * 0.03)), colour)
    return p


def confetti(s):
    p = Picture(s, s)
    p.paint(lambda x, y: rounded_box(x, y, s / 2, s / 2, s * 0.45, s * 0.25, s * 0.08), WHITE)
    return p


def pictures():
    # Buttons and panels in the aspect ratios of the layouts (width x height).
    yield "Button1x1", button(128, 128, 30)
    yield "Button2x1", button(256, 128, 34)
    yield "Button3x1", button(384, 128, 36)
    yield "Button4x1", button(512, 128, 38)
    yield "Button5x1", button(640, 128, 38)
    yield "Panel1x1", panel(256, 256, 34)
    yield "Panel4x3", panel(320, 240, 30)
    yield "Panel3x4", panel(240, 320, 30)
    yield "Panel2x3", panel(240, 360, 30)
    yield "Panel3x1", panel(384, 128, 30)
    yield "Panel5x1", panel(640, 128, 34)
    yield "Ring", ring(192)
    yield "Disc", disc(128)
    yield "Confetti", confetti(32)
    yield "IconCoin", coin(96)
    yield "IconGear", gear(96)
    yield "IconCar", car_icon(128)
    yield "IconLock", lock(96)
    yield "IconPlay", play(96)
    yield "IconMusic", music(96)
    yield "IconSound", speaker(96)
    yield "IconVibration", vibration(96)


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    here = os.path.dirname(os.path.abspath(__file__))
    root = args[0] if args else os.path.join(here, "..", "assets")
    folder = os.path.join(root, "Sprites")
    os.makedirs(folder, exist_ok=True)
    stale = []
    for name, picture in pictures():
        path = os.path.join(folder, name + ".png")
        data = png_file.encode(picture.w, picture.h, picture.rows(), 4)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() == data:
                        continue
            except OSError:
                pass
            stale.append(name)
            continue
        with open(path, "wb") as f:
            f.write(data)
    for name in stale:
        print("Sprites/%s.png differs from what tools/make_ui.py draws" % name)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
