#!/usr/bin/env python3
"""The screen backgrounds of the end-to-end tests, whose pixels tell where a
pick landed, and of the software centre's screenshots.

  pattern.py write FILE WIDTH HEIGHT [KIND [X0]]
      writes the background as FILE, a PPM (.ppm) or a PNG (.png), one pixel
      per device pixel, for a screen whose first column is device pixel X0
      (0 by default) of the desktop. KIND "coordinates" (the default): every
      pixel names its own place, red x's low byte, green y's low byte, blue
      the high nibbles of x (low) and y (the shell's `expected` reads it
      back). KIND "sharp": neighbouring pixels have far-apart colors. KIND
      "bands": muted diagonal bands of color, dark enough for the capture
      prompt's lime letters to stand out (tools/screenshots.sh).
  pattern.py blend X Y RRGGBB
      whether RRGGBB, picked at (X, Y) of the sharp pattern, is a blend of
      that pixel and its eight neighbours: prints "inside" or "outside" and
      how many levels a channel it is off the pixel at most.
"""
import colorsys
import struct
import sys
import zlib


def coordinates_row(y, w, x0):
    xs = range(x0, x0 + w)
    row = bytearray(3 * w)
    row[0::3] = bytes(d & 0xFF for d in xs)
    row[1::3] = bytes([y & 0xFF]) * w
    row[2::3] = bytes(((d >> 8) | ((y >> 8) << 4)) & 0xFF for d in xs)
    return row


def sharp(x, y):
    return ((x * 73) & 255, (y * 151) & 255, ((x ^ y) * 29) & 255)


def sharp_row(y, w, x0):
    row = bytearray(3 * w)
    for x in range(w):
        row[3 * x:3 * x + 3] = bytes(sharp(x0 + x, y))
    return row


def bands_row(y, w, x0):
    row = bytearray()
    for x in range(x0, x0 + w):
        r, g, b = colorsys.hsv_to_rgb(((x + 2 * y) % 1400) / 1400, 0.6, 0.5)
        row += bytes((int(r * 255), int(g * 255), int(b * 255)))
    return row


def ppm(w, h, rows):
    return b"P6\n%d %d\n255\n" % (w, h) + b"".join(rows)


def png(w, h, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))
    raw = b"".join(b"\0" + bytes(row) for row in rows)  # filter 0 on every row
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


def write(path, w, h, kind="coordinates", x0=0):
    make_row = {"coordinates": coordinates_row, "sharp": sharp_row, "bands": bands_row}[kind]
    rows = [make_row(y, w, x0) for y in range(h)]
    encode = png if path.endswith(".png") else ppm
    with open(path, "wb") as out:
        out.write(encode(w, h, rows))


def blend(x, y, got):
    near = [sharp(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
    picked = tuple(int(got[i:i + 2], 16) for i in (0, 2, 4))
    inside = all(min(p[c] for p in near) <= picked[c] <= max(p[c] for p in near)
                 for c in range(3))
    off = max(abs(picked[c] - sharp(x, y)[c]) for c in range(3))
    print("inside" if inside else "outside", off)


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    if command == "write":
        write(args[0], int(args[1]), int(args[2]), *(args[3:4]), *map(int, args[4:5]))
    elif command == "blend":
        blend(int(args[0]), int(args[1]), args[2])
    else:
        sys.exit(__doc__)
