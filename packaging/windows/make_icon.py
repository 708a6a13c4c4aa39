#!/usr/bin/env python3
"""Draws lximport's icon and writes it as a Windows .ico with 16, 32 and 48
pixel images (32-bit BGRA bitmaps with their AND masks), which the MSI shows
for the Start menu's entries and the uninstall entry:

  make_icon.py OUTPUT.ico

A return (a white page with a folded corner and ruled lines) on a dark teal
tile, and a green arrow that brings it in. Every pixel is computed here."""
import struct
import sys

TILE = (0x1F, 0x5F, 0x6B)
PAGE = (0xFF, 0xFF, 0xFF)
FOLD = (0xC8, 0xD6, 0xD9)
RULE = (0x8A, 0xA4, 0xAA)
ARROW = (0x3C, 0xB0, 0x4A)


def pixel(x, y):
    """The colour at (x, y) of the unit square, top left (0, 0); None is clear."""
    # The tile, with corners rounded by a radius of 0.16.
    radius = 0.16
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    if (x - cx) ** 2 + (y - cy) ** 2 > radius ** 2:
        return None
    # The arrow, pointing right into the page's left edge.
    if 0.10 <= x <= 0.36 and 0.56 <= y <= 0.70:
        return ARROW
    if 0.36 <= x <= 0.52 and abs(y - 0.63) <= (0.52 - x) * 0.95:
        return ARROW
    # The page with its folded top right corner.
    left, right, top, bottom, fold = 0.30, 0.80, 0.14, 0.88, 0.16
    if left <= x <= right and top <= y <= bottom:
        if x - (right - fold) > y - top:
            return TILE if x - (right - fold) > (y - top) + 0.02 else FOLD
        if x >= right - fold and y <= top + fold and x - (right - fold) > (y - top) - 0.04:
            return FOLD
        for rule in (0.40, 0.52, 0.64, 0.76):
            if abs(y - rule) <= 0.025 and left + 0.08 <= x <= right - 0.08:
                return RULE
        return PAGE
    return TILE


def image(size):
    """One icon image: its header, the bottom-up BGRA rows and the AND mask."""
    samples = 4  # per axis, for smooth edges
    rows = []
    mask_rows = []
    for row in range(size - 1, -1, -1):
        line = bytearray()
        mask = 0
        for column in range(size):
            colours = []
            for sy in range(samples):
                for sx in range(samples):
                    colours.append(pixel((column + (sx + 0.5) / samples) / size,
                                         (row + (sy + 0.5) / samples) / size))
            filled = [colour for colour in colours if colour is not None]
            alpha = round(255 * len(filled) / len(colours))
            if filled:
                red, green, blue = (round(sum(c[i] for c in filled) / len(filled)) for i in range(3))
            else:
                red = green = blue = 0
            line += bytes((blue, green, red, alpha))
            mask = (mask << 1) | (1 if alpha == 0 else 0)
        rows.append(bytes(line))
        mask_bytes = mask.to_bytes((size + 7) // 8, "big")
        mask_rows.append(mask_bytes + b"\0" * (-len(mask_bytes) % 4))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + b"".join(mask_rows)


def main(output):
    sizes = (16, 32, 48)
    images = [image(size) for size in sizes]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(output, "wb") as handle:
        handle.write(directory + b"".join(images))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico")
    main(sys.argv[1])
