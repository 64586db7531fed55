"""Writes 8-bit RGB or RGBA PNG files with the standard library only (zlib), byte for byte the
same on every machine."""

import struct
import zlib


def _chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def encode(width, height, rows, channels):
    """`rows`: `height` byte strings of `width` x `channels` bytes, top row first."""
    colour_type = {3: 2, 4: 6}[channels]
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)) +
            _chunk(b"IDAT", zlib.compress(raw, 9)) + _chunk(b"IEND", b""))


def write(path, width, height, rows, channels):
    with open(path, "wb") as f:
        f.write(encode(width, height, rows, channels))
