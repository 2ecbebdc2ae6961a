#!/usr/bin/env python3
"""Turns a Hershey stroke font (.jhf, as Debian's hershey-fonts-data ships
them in /usr/share/hershey-fonts) into an SHX shapes file of version 1.0,
the vector font form the program reads.

    tools/shxfont/hershey_to_shx.py /usr/share/hershey-fonts/rowmans.jhf \
        support/fonts/romans.shx --name "RomanS"

The .jhf records hold the characters 32 to 126 in order. Each record is a
5-digit glyph number, a 3-digit vertex count, then pairs of letters: a
coordinate is the letter's code minus ord('R'), y grows downwards, the
first pair is the left and right margin, and " R" lifts the pen. Long
records may be wrapped onto following lines.

The shapes put the glyph origin on the baseline at the left margin, with
y upwards. The font's above value is the height of the capital H, its
below value the depth of the lowest descender, so a text height equals the
capital height. Shape 10 moves down one line for line feeds.

Output is deterministic: the generated font is committed and the build does
not need this tool or the Hershey package.
"""

import argparse
import struct
import sys

SIGNATURE = b"AutoCAD-86 shapes 1.0\r\n\x1a"
MAX_SHAPE_BYTES = 2000
PEN_DOWN, PEN_UP, MOVE, MOVES = 1, 2, 8, 9
LINE_SPACING = 5.0 / 3.0  # line feed distance in capital heights


def read_jhf(path):
    """The glyphs of a .jhf file: a list of (left, right, strokes), each
    stroke a list of (x, y) in Hershey units (y down)."""
    with open(path, "rb") as f:
        lines = f.read().decode("ascii").splitlines()
    glyphs = []
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip():
            continue
        count = int(line[5:8])
        data = line[8:]
        while len(data) < 2 * count and i < len(lines):
            data += lines[i]
            i += 1
        if len(data) < 2 * count:
            raise ValueError("%s: glyph %s is cut short" % (path, line[:5].strip()))
        pairs = [(data[k], data[k + 1]) for k in range(0, 2 * count, 2)]
        left = ord(pairs[0][0]) - ord("R")
        right = ord(pairs[0][1]) - ord("R")
        strokes, stroke = [], []
        for a, b in pairs[1:]:
            if (a, b) == (" ", "R"):
                if stroke:
                    strokes.append(stroke)
                stroke = []
            else:
                stroke.append((ord(a) - ord("R"), ord(b) - ord("R")))
        if stroke:
            strokes.append(stroke)
        glyphs.append((left, right, strokes))
    return glyphs


def signed_byte(v):
    if not -127 <= v <= 127:
        raise ValueError("displacement %d does not fit in a shape byte" % v)
    return v & 0xFF


def glyph_shape(left, right, strokes, baseline):
    """SHX codes of one glyph: for each stroke a pen-up move to its start and
    a run of pen-down displacements; finally a pen-up move to the next
    character's origin."""
    out = bytearray([0])  # empty shape name
    cx = cy = 0
    for stroke in strokes:
        pts = [(x - left, baseline - y) for x, y in stroke]
        x0, y0 = pts[0]
        out += bytes([PEN_UP, MOVE, signed_byte(x0 - cx), signed_byte(y0 - cy), PEN_DOWN])
        cx, cy = x0, y0
        run = bytearray()
        for x, y in pts[1:]:
            if (x, y) == (cx, cy):
                continue  # (0, 0) would end the run
            run += bytes([signed_byte(x - cx), signed_byte(y - cy)])
            cx, cy = x, y
        if run:
            out += bytes([MOVES]) + run + bytes([0, 0])
    out += bytes([PEN_UP, MOVE, signed_byte(right - left - cx), signed_byte(-cy), 0])
    return bytes(out)


def build_shx(glyphs, name):
    if len(glyphs) < 95:
        raise ValueError("expected the 95 characters 32 to 126, found %d" % len(glyphs))
    by_code = {32 + k: g for k, g in enumerate(glyphs[:95])}
    h_left, h_right, h_strokes = by_code[ord("H")]
    h_ys = [y for s in h_strokes for _, y in s]
    baseline = max(h_ys)
    above = baseline - min(h_ys)
    lowest = max(y for _, _, strokes in glyphs for s in strokes for _, y in s)
    below = max(0, lowest - baseline)
    if not 0 < above < 256 or below > 255:
        raise ValueError("font metrics out of range: above %d below %d" % (above, below))

    info = name.encode("cp1252") + bytes([0, above, below, 0, 0, 0])
    line_feed = bytes([0, PEN_UP, MOVE, 0, signed_byte(-round(LINE_SPACING * above)), 0])
    shapes = [(0, info), (10, line_feed)]
    for code in sorted(by_code):
        shapes.append((code, glyph_shape(*by_code[code], baseline)))
    for number, data in shapes:
        if len(data) > MAX_SHAPE_BYTES:
            raise ValueError("shape %d has %d bytes, more than %d" % (number, len(data), MAX_SHAPE_BYTES))

    out = bytearray(SIGNATURE)
    out += struct.pack("<HHH", 0, max(n for n, _ in shapes), len(shapes))
    for number, data in shapes:
        out += struct.pack("<Hh", number, len(data))
    for _, data in shapes:
        out += data
    out += b"EOF"
    return bytes(out)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("jhf", help="Hershey font file (.jhf)")
    ap.add_argument("shx", help="SHX file to write")
    ap.add_argument("--name", default="RomanS", help="font name stored in the file")
    args = ap.parse_args(argv)
    data = build_shx(read_jhf(args.jhf), args.name)
    with open(args.shx, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
