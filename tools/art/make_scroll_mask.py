#!/usr/bin/env python3
"""Writes assets/art/scrollMaskRect256.png, the mask of the framework's scrollers.

A 256 x 256 grey picture read by luminance: white shows, black hides. A black frame of 4 pixels
keeps the edge of the masked area clean, and the content fades out over 16 pixels at the top and
the bottom, where it scrolls out of the window. The scroller scales the picture to its window.

    python3 tools/art/make_scroll_mask.py [output path]
"""
import struct
import sys
import zlib

SIZE = 256
FRAME = 4
FADE = 16


def level(x, y):
    if x < FRAME or y < FRAME or x >= SIZE - FRAME or y >= SIZE - FRAME:
        return 0
    edge = min(y - FRAME, SIZE - FRAME - 1 - y)
    if edge < FADE:
        return int(round(255 * (edge + 1) / (FADE + 1)))
    return 255


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png():
    rows = b"".join(b"\x00" + bytes(level(x, y) for x in range(SIZE)) for y in range(SIZE))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 0, 0, 0, 0)  # 8-bit grey
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "assets/art/scrollMaskRect256.png"
    with open(out, "wb") as f:
        f.write(png())
