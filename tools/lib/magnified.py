"""Reads the capture's magnifier from a screenshot, as a user sees it.

  magnified.py SHOT X Y SIDE RRGGBB [uncovered]

SHOT is a binary PPM (P6, 8 bits) of the screen, one pixel per device pixel,
on which every pixel of the frozen picture has a color of its own. Succeeds
when the color RRGGBB, that of the picture's pixel at (X, Y), shows as one
square of SIDE x SIDE pixels (the magnified pixel) framed all round, two
pixels or more wide, in black or white; with "uncovered", also when the pixel
itself still shows at (X, Y), which the magnifier must leave free. (Where the
screenshot shows the pointer, the pointer's tip covers that pixel.) Fails
saying what it found.
"""
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit("%s is no 8-bit binary PPM" % path)
    return int(fields[1]), int(fields[2]), data[at + 1:]


def main():
    if len(sys.argv) not in (6, 7):
        sys.exit(__doc__)
    path, x, y, side, want = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    uncovered = sys.argv[6:] == ["uncovered"]
    w, h, pixels = read_ppm(path)
    rgb = bytes.fromhex(want)

    def at(px, py):
        i = 3 * (py * w + px)
        return pixels[i:i + 3].hex().upper()

    found = []
    start = pixels.find(rgb)
    while start >= 0:
        if start % 3 == 0:
            found.append(((start // 3) % w, (start // 3) // w))
        start = pixels.find(rgb, start + 1)
    if uncovered and (x, y) not in found:
        sys.exit("the pixel itself at %d,%d is covered: %s" % (x, y, at(x, y)))
    square = [p for p in found if p != (x, y)]
    if len(square) != side * side:
        sys.exit("%d pixels of %s besides the pixel itself, not a %dx%d square" %
                 (len(square), want, side, side))
    left, top = min(p[0] for p in square), min(p[1] for p in square)
    if max(p[0] for p in square) != left + side - 1 or max(p[1] for p in square) != top + side - 1:
        sys.exit("the pixels of %s form no square" % want)
    frame = at(left - 1, top - 1)
    if frame not in ("000000", "FFFFFF"):
        sys.exit("no frame round the square at %d,%d: %s" % (left, top, frame))
    ring = [(px, py) for px in range(left - 2, left + side + 2) for py in (top - 2, top - 1, top + side, top + side + 1)]
    ring += [(px, py) for py in range(top - 2, top + side + 2) for px in (left - 2, left - 1, left + side, left + side + 1)]
    wrong = [p for p in ring if at(*p) != frame]
    if wrong:
        sys.exit("the frame round %d,%d is broken at %s" % (left, top, wrong[:3]))


if __name__ == "__main__":
    main()
