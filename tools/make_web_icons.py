#!/usr/bin/env python3
"""Writes the web app's icons (icon-192.png, icon-512.png) into the given folder.

A road seen from above on the game's dark blue, with its yellow centre line and a red car on
it; drawn inside the central 80 % so that a maskable crop keeps it whole.
"""
import struct
import sys
import zlib
from pathlib import Path

SKY = (27, 36, 51)
ROAD = (70, 78, 94)
KERB = (226, 230, 238)
LINE = (255, 200, 61)
CAR = (222, 60, 56)
GLASS = (40, 52, 72)


def pixel(u, v):
    """Colour at (u, v) in [0, 1)^2, v down."""
    half = 0.19 + 0.06 * v  # the road widens towards the viewer
    x = u - 0.5 - 0.05 * (v - 0.5)
    if 0.36 < u < 0.64 and 0.42 < v < 0.78 and abs(u - 0.5) < 0.1:  # the car's body
        if 0.47 < v < 0.55 or 0.66 < v < 0.72:
            return GLASS if abs(u - 0.5) < 0.075 else CAR
        return CAR
    if abs(x) < half:
        if abs(x) > half - 0.025:
            return KERB
        if abs(x) < 0.012 and (v * 10) % 1 < 0.55:
            return LINE
        return ROAD
    return SKY


def png(size):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(pixel((x + 0.5) / size, (y + 0.5) / size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    for size in (192, 512):
        (out / f"icon-{size}.png").write_bytes(png(size))


if __name__ == "__main__":
    main()
