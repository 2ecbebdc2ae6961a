#!/usr/bin/env python3
"""Draws the program's own toolbar icons into support/icons.

Every icon is a pictogram of its command on a clear ground, described as
vector shapes on a 16-unit square (lines, polygons, circles and arcs) and
drawn anew at each size the program carries: 16 pixels (NAME.png), 24, 32
and 48 (NAME24.png, NAME32.png, NAME48.png). Nothing is scaled from a smaller
picture, so each size gets edges as sharp as its pixels allow. Lines are one
unit wide at every size (one pixel at 16), in one dark ink; a family of
commands (file, edit, view, snap, drawing, architecture, notes, rendering)
shares a small accent colour, which marks the part of the picture the
command is about. The colours are those of the freedesktop (Tango) palette,
and the generic actions (new, open, save, print, cut, copy, paste, undo,
redo, zoom in, zoom out, help) draw the pictures of the freedesktop icon
names.

Only the standard library is used: the rasteriser (coverage by sampling
several points a pixel) and the PNG writer are the few lines below.

It also draws the few pictures the program reads by name from the support
tree's picture folder (the eye dropper), at 16, 24, 32 and 48 pixels.

    python3 tools/make_toolbar_icons.py [icon folder [picture folder]]
"""
import math
import os
import struct
import sys
import zlib

# The palette.
INK = (46, 52, 54)
GREY = (136, 138, 133)
LIGHT = (211, 215, 207)
PAPER = (255, 255, 255)
RED = (204, 0, 0)
GREEN = (78, 154, 6)
BLUE = (52, 101, 164)
DARKBLUE = (32, 74, 135)
PURPLE = (117, 80, 123)
ORANGE = (206, 92, 0)
YELLOW = (237, 212, 0)
GOLD = (196, 160, 0)
BROWN = (143, 89, 2)
TEAL = (0, 120, 120)
SKY = (114, 159, 207)

FILE, EDIT, VIEW, SNAP, NAV, REND, STAT, DRAW, ARCH, NOTE = (BLUE, PURPLE, GREEN, ORANGE, DARKBLUE, ORANGE,
                                                            GREY, RED, BROWN, TEAL)


def tint(colour, amount=0.6):
    """The colour lightened towards white: a fill behind ink lines."""
    return tuple(int(v + (255 - v) * amount) for v in colour)


class Canvas:
    """Shapes in units of a 16-unit square, y down; drawn in the order given,
    each one composited over what is there."""

    def __init__(self, size):
        self.n = size
        self.k = size / 16.0
        self.ss = 4 if size <= 24 else 3
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(size)] for _ in range(size)]

    # -- rasterising ------------------------------------------------------
    def _paint(self, box, inside, colour, alpha=1.0):
        """Composites colour over the pixels of box (units) by the share of
        each pixel's sample points that inside(x, y) (units) takes."""
        x0, y0, x1, y1 = box
        n, k, ss = self.n, self.k, self.ss
        px0 = max(0, int(math.floor(x0 * k)) - 1)
        py0 = max(0, int(math.floor(y0 * k)) - 1)
        px1 = min(n - 1, int(math.ceil(x1 * k)) + 1)
        py1 = min(n - 1, int(math.ceil(y1 * k)) + 1)
        offsets = [(i + 0.5) / ss for i in range(ss)]
        r, g, b = (v / 255.0 for v in colour)
        for py in range(py0, py1 + 1):
            row = self.px[py]
            for px in range(px0, px1 + 1):
                hits = 0
                for oy in offsets:
                    y = (py + oy) / k
                    for ox in offsets:
                        if inside((px + ox) / k, y):
                            hits += 1
                if not hits:
                    continue
                a = alpha * hits / (ss * ss)
                dr, dg, db, da = row[px]
                oa = a + da * (1 - a)
                if oa <= 0:
                    continue
                row[px] = ((r * a + dr * da * (1 - a)) / oa, (g * a + dg * da * (1 - a)) / oa,
                           (b * a + db * da * (1 - a)) / oa, oa)

    def rows(self):
        return [[tuple(int(round(v * 255)) for v in p) for p in row] for row in self.px]

    # -- shapes -----------------------------------------------------------
    def lines(self, pts, colour=INK, w=1.0, closed=False, dash=None):
        """A stroke through the points, round ends and joins, w units wide."""
        pts = [tuple(p) for p in pts]
        if closed:
            pts = pts + [pts[0]]
        segs = list(zip(pts, pts[1:]))
        if dash:
            segs = _dashed(segs, dash)
        h = w / 2.0
        for (ax, ay), (bx, by) in segs:
            dx, dy = bx - ax, by - ay
            ll = dx * dx + dy * dy

            def inside(x, y, ax=ax, ay=ay, dx=dx, dy=dy, ll=ll):
                t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
                ex, ey = x - ax - t * dx, y - ay - t * dy
                return ex * ex + ey * ey <= h * h

            self._paint((min(ax, bx) - h, min(ay, by) - h, max(ax, bx) + h, max(ay, by) + h), inside, colour)

    def poly(self, pts, colour, outline=None, w=1.0):
        """A filled polygon (even-odd), with an optional outline."""
        pts = [tuple(p) for p in pts]

        def inside(x, y):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c

        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self._paint((min(xs), min(ys), max(xs), max(ys)), inside, colour)
        if outline:
            self.lines(pts, outline, w, closed=True)

    def rect(self, x0, y0, x1, y1, fill=None, outline=INK, w=1.0, dash=None):
        pts = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
        if fill:
            self.poly(pts, fill)
        if outline:
            self.lines(pts, outline, w, closed=True, dash=dash)

    def disc(self, cx, cy, r, colour):
        self._paint((cx - r, cy - r, cx + r, cy + r), lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def circle(self, cx, cy, r, colour=INK, w=1.0, fill=None):
        if fill:
            self.disc(cx, cy, r, fill)
        lo, hi = (r - w / 2) ** 2, (r + w / 2) ** 2
        R = r + w / 2
        self._paint((cx - R, cy - R, cx + R, cy + R), lambda x, y: lo <= (x - cx) ** 2 + (y - cy) ** 2 <= hi,
                    colour)

    def arc(self, cx, cy, r, a0, a1, colour=INK, w=1.0, ry=None):
        """An arc from a0 to a1 degrees, counter-clockwise as seen (y up);
        ry makes it elliptical."""
        ry = r if ry is None else ry
        steps = max(8, int(abs(a1 - a0) / 8))
        pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
                cy - ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]
        self.lines(pts, colour, w)
        return pts

    def head(self, x, y, angle, colour=INK, size=3.0, spread=28):
        """A filled arrow head with its tip at (x, y) pointing along angle
        (degrees, y up)."""
        a = math.radians(angle)
        pts = [(x, y)]
        for s in (spread, -spread):
            b = a + math.pi + math.radians(s)
            pts.append((x + size * math.cos(b), y - size * math.sin(b)))
        self.poly(pts, colour)

    def arrow(self, x0, y0, x1, y1, colour=INK, w=1.0, size=3.0):
        ang = math.degrees(math.atan2(-(y1 - y0), x1 - x0))
        back = size * 0.7
        a = math.radians(ang)
        self.lines([(x0, y0), (x1 - back * math.cos(a), y1 + back * math.sin(a))], colour, w)
        self.head(x1, y1, ang, colour, size)

    def arc_arrow(self, cx, cy, r, a0, a1, colour=INK, w=1.0, ry=None, size=3.0):
        """An arc ending in an arrow head at a1."""
        ry = r if ry is None else ry
        direction = 1 if a1 > a0 else -1
        trim = math.degrees(size * 0.6 / max(r, ry)) * direction
        self.arc(cx, cy, r, a0, a1 - trim, colour, w, ry)
        t = math.radians(a1)
        ex, ey = cx + r * math.cos(t), cy - ry * math.sin(t)
        # The tangent of the ellipse at a1, in the direction of travel.
        tx, ty = -r * math.sin(t) * direction, -ry * math.cos(t) * direction
        self.head(ex, ey, math.degrees(math.atan2(-ty, tx)), colour, size)

    def text(self, s, x, y, h, colour=INK, w=1.0):
        """Letters of the stroke alphabet, h units tall, top-left at (x, y)."""
        k = h / 6.0
        for ch in s:
            for stroke in STROKES.get(ch, STROKES['?']):
                self.lines([(x + px * k, y + py * k) for px, py in stroke], colour, w)
            x += 5 * k


def _dashed(segs, dash):
    on, off = dash
    out = []
    for (ax, ay), (bx, by) in segs:
        length = math.hypot(bx - ax, by - ay)
        t = 0.0
        while t < length:
            e = min(length, t + on)
            out.append(((ax + (bx - ax) * t / length, ay + (by - ay) * t / length),
                        (ax + (bx - ax) * e / length, ay + (by - ay) * e / length)))
            t = e + off
    return out


# The stroke alphabet: polylines on a 4 x 6 grid.
STROKES = {
    'A': [[(0, 6), (2, 0), (4, 6)], [(0.8, 3.8), (3.2, 3.8)]],
    'B': [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)], [(0, 0), (2.6, 0), (3.6, 0.8), (3.6, 2.2),
                                                                       (2.6, 3)]],
    'C': [[(4, 0.6), (3, 0), (1, 0), (0, 1.2), (0, 4.8), (1, 6), (3, 6), (4, 5.4)]],
    'D': [[(0, 0), (0, 6), (2.4, 6), (4, 4.4), (4, 1.6), (2.4, 0), (0, 0)]],
    'F': [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    'H': [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    'I': [[(2, 0), (2, 6)], [(1, 0), (3, 0)], [(1, 6), (3, 6)]],
    'K': [[(0, 0), (0, 6)], [(4, 0), (0, 3.6)], [(1.4, 2.4), (4, 6)]],
    'L': [[(0, 0), (0, 6), (4, 6)]],
    'N': [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    'O': [[(1, 0), (3, 0), (4, 1.2), (4, 4.8), (3, 6), (1, 6), (0, 4.8), (0, 1.2), (1, 0)]],
    'S': [[(4, 0.8), (3, 0), (1, 0), (0, 0.9), (0, 2.1), (1, 3), (3, 3), (4, 3.9), (4, 5.1), (3, 6), (1, 6),
           (0, 5.2)]],
    'T': [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    'U': [[(0, 0), (0, 4.8), (1, 6), (3, 6), (4, 4.8), (4, 0)]],
    'W': [[(0, 0), (1, 6), (2, 2.4), (3, 6), (4, 0)]],
    'i': [[(2, 2.4), (2, 6)], [(2, 0.4), (2, 0.6)]],
    '?': [[(0, 1.2), (1, 0), (3, 0), (4, 1.2), (4, 2.2), (2, 3.6), (2, 4.4)], [(2, 5.8), (2, 6)]],
    '!': [[(2, 0), (2, 4)], [(2, 5.8), (2, 6)]],
    '2': [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2.2), (0, 6), (4, 6)]],
    '3': [[(0, 0.6), (1, 0), (3, 0), (4, 0.9), (4, 2.1), (3, 3), (1.6, 3)], [(3, 3), (4, 3.9), (4, 5.1), (3, 6),
                                                                            (1, 6), (0, 5.4)]],
    '4': [[(3, 6), (3, 0), (0, 4), (4, 4)]],
}


# -- pieces several pictures share ------------------------------------------
def sheet(c, x0=3.5, y0=1.5, x1=12.5, y1=14.5, fold=3.0, fill=PAPER):
    pts = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    c.poly(pts, fill, INK)
    c.lines([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], INK)


def text_lines(c, x0, x1, ys, colour=GREY):
    for y in ys:
        c.lines([(x0, y), (x1, y)], colour)


def folder(c, x0=1.5, y0=3.5, x1=14.5, y1=13.5, fill=tint(BLUE, 0.45)):
    c.poly([(x0, y0), (x0 + 4, y0), (x0 + 5.5, y0 + 1.5), (x1, y0 + 1.5), (x1, y1), (x0, y1)], fill, INK)


def magnifier(c, cx=6.5, cy=6.5, r=4.5, fill=tint(SKY, 0.7)):
    c.circle(cx, cy, r, INK, 1.0, fill)
    d = r / math.sqrt(2)
    c.lines([(cx + d + 0.5, cy + d + 0.5), (13.8, 13.8)], INK, 2.2)


def layers(c, n=3, top=3.0, step=3.0, accent=None, x0=1.5, x1=14.5):
    """Layers as stacked flat sheets seen from the side, the top one last."""
    mid = (x0 + x1) / 2
    for i in reversed(range(n)):
        y = top + i * step
        fill = accent if (accent and i == 0) else (PAPER if i == 0 else LIGHT)
        c.poly([(mid, y - 2.5), (x1, y), (mid, y + 2.5), (x0, y)], fill, INK)


def cube(c, x=2.5, y=5.5, s=7.0, d=4.0, fill=None, hidden=False, outline=INK):
    """A cube in oblique view: front square at (x, y), depth d up and right."""
    f = [(x, y), (x + s, y), (x + s, y + s), (x, y + s)]
    b = [(px + d, py - d) for px, py in f]
    if fill:
        c.poly([f[0], b[0], b[1], b[2], f[2], f[3]], fill)
        c.poly([f[1], b[1], b[2], f[2]], shade(fill))
    if hidden:
        c.lines([b[3], b[0]], GREY, 1.0, dash=(1.2, 1.0))
        c.lines([b[3], b[2]], GREY, 1.0, dash=(1.2, 1.0))
        c.lines([b[3], f[3]], GREY, 1.0, dash=(1.2, 1.0))
    c.lines(f, outline, closed=True)
    c.lines([f[0], b[0], b[1], b[2], f[2]], outline)
    c.lines([f[1], b[1]], outline)
    return f, b


def shade(colour, amount=0.25):
    return tuple(int(v * (1 - amount)) for v in colour)


def sphere(c, cx=8, cy=8, r=5.5, colour=ORANGE):
    c.disc(cx, cy, r, colour)
    c.disc(cx - r * 0.25, cy - r * 0.25, r * 0.72, tint(colour, 0.35))
    c.disc(cx - r * 0.38, cy - r * 0.38, r * 0.3, tint(colour, 0.75))
    c.circle(cx, cy, r, shade(colour, 0.35))


def sun(c, cx=8, cy=8, r=3.0, rays=8, ray=2.0, colour=GOLD, fill=YELLOW):
    c.disc(cx, cy, r, fill)
    c.circle(cx, cy, r, colour)
    for i in range(rays):
        a = math.radians(i * 360.0 / rays)
        c.lines([(cx + (r + 1.2) * math.cos(a), cy + (r + 1.2) * math.sin(a)),
                 (cx + (r + 1.2 + ray) * math.cos(a), cy + (r + 1.2 + ray) * math.sin(a))], colour)


def camera(c, x=1.5, y=5.5, w=10.0, h=7.0):
    c.rect(x, y, x + w, y + h, LIGHT)
    c.rect(x + 2, y - 1.5, x + 5, y, LIGHT)
    c.circle(x + w / 2, y + h / 2, 2.0, INK, 1.0, SKY)


def eye(c, cx=8, cy=8, rx=6.5, ry=3.5, fill=PAPER):
    top = [(cx + rx * math.cos(math.radians(a)), cy - ry * math.sin(math.radians(a))) for a in range(0, 181, 15)]
    bottom = [(cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a))) for a in range(180, -1, -15)]
    c.poly(top + bottom[1:], fill, INK)
    c.disc(cx, cy, 2.0, DARKBLUE)
    c.disc(cx - 0.6, cy - 0.6, 0.6, PAPER)


def floor(c, colour=LIGHT):
    """A floor in perspective: the ground a walk moves over."""
    c.poly([(1.5, 14.5), (14.5, 14.5), (11, 8.5), (5, 8.5)], colour, GREY)


def bulb(c, cx=8, cy=6.5, r=4.0, fill=YELLOW, outline=INK):
    c.circle(cx, cy, r, outline, 1.0, fill)
    c.rect(cx - 2, cy + r + 0.5, cx + 2, cy + r + 3.5, GREY, outline)
    c.lines([(cx - 2, cy + r + 2), (cx + 2, cy + r + 2)], outline)


def crosshair(c, cx, cy, r, colour=INK):
    c.lines([(cx - r, cy), (cx + r, cy)], colour)
    c.lines([(cx, cy - r), (cx, cy + r)], colour)


def marker_square(c, cx, cy, r=2.0, colour=SNAP):
    c.rect(cx - r, cy - r, cx + r, cy + r, None, colour, 1.2)


def snap_line(c, pts=((2.5, 13.5), (13.5, 2.5))):
    c.lines(list(pts), INK)


def gear(c, cx, cy, r=3.0, colour=INK, fill=LIGHT):
    pts = []
    for i in range(16):
        a = math.radians(i * 22.5 + 11.25)
        rr = r + 1.0 if (i // 2) % 2 == 0 else r
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.poly(pts, fill, colour)
    c.circle(cx, cy, 1.0, colour)


def list_marks(c, x=10.5, y=9.5):
    """A small list: what a style manager keeps."""
    c.rect(x, y, 14.5, 14.5, PAPER, INK)
    for yy in (y + 1.7, y + 3.4):
        c.lines([(x + 1.2, yy), (13.3, yy)], GREY, 0.8)


def badge_plus(c, cx=12.5, cy=12.5, colour=GREEN):
    c.disc(cx, cy, 3.2, colour)
    c.lines([(cx - 1.8, cy), (cx + 1.8, cy)], PAPER, 1.2)
    c.lines([(cx, cy - 1.8), (cx, cy + 1.8)], PAPER, 1.2)


def badge_minus(c, cx=12.5, cy=12.5, colour=RED):
    c.disc(cx, cy, 3.2, colour)
    c.lines([(cx - 1.8, cy), (cx + 1.8, cy)], PAPER, 1.2)


def wall_plan(c, y0=5.5, y1=10.5, x0=0.5, x1=15.5, gap=None, fill=tint(ARCH, 0.55)):
    """A wall in plan: its two faces and its fill, optionally an opening."""
    spans = [(x0, x1)] if gap is None else [(x0, gap[0]), (gap[1], x1)]
    for a, b in spans:
        c.poly([(a, y0), (b, y0), (b, y1), (a, y1)], fill)
        c.lines([(a, y0), (b, y0)], INK)
        c.lines([(a, y1), (b, y1)], INK)
    if gap is not None:
        c.lines([(gap[0], y0), (gap[0], y1)], INK)
        c.lines([(gap[1], y0), (gap[1], y1)], INK)


def stack_order(c, accent_index, count=3):
    """Overlapping squares, one of them in the accent colour: draw order."""
    offs = [(1.5, 1.5), (4.5, 4.5), (7.5, 7.5)][:count]
    for i, (x, y) in enumerate(offs):
        fill = tint(EDIT, 0.2) if i == accent_index else PAPER
        c.rect(x, y, x + 7, y + 7, fill, INK)


# -- the pictures -----------------------------------------------------------
def p_default(c):
    c.rect(2.5, 2.5, 13.5, 13.5, None, GREY, 1.0, dash=(1.5, 1.2))
    c.text('?', 6, 4.5, 7, GREY)


def p_blank(c):
    pass


def p_ktb_context(c):
    c.rect(1.5, 5.5, 14.5, 10.5, LIGHT)
    for x in (3.0, 7.0, 11.0):
        c.rect(x, 6.9, x + 2.2, 9.1, PAPER, GREY, 0.8)
    c.lines([(3.0, 13.5), (13.0, 13.5)], STAT)


def p_hint(c):
    bulb(c, 8, 6.0, 4.2)


def p_attention(c):
    c.poly([(8, 1.5), (15, 14), (1, 14)], YELLOW, INK)
    c.text('!', 6.3, 5.2, 6.6, INK, 1.4)


def p_information(c):
    c.disc(8, 8, 6.0, BLUE)
    c.lines([(8, 7), (8, 11.5)], PAPER, 1.8)
    c.disc(8, 4.6, 1.1, PAPER)


def p_prompt(c):
    c.rect(1.5, 3.5, 14.5, 12.5, PAPER, INK)
    c.lines([(3.5, 6), (6, 8), (3.5, 10)], INK)
    c.lines([(7.5, 10.5), (11.5, 10.5)], MSG_ACCENT)


MSG_ACCENT = DARKBLUE


# Standard toolbar: the freedesktop pictures.
def p_new(c):
    sheet(c, 2.5, 1.5, 12.5, 14.5)
    # The star of a new document.
    pts = []
    for i in range(10):
        a = math.radians(90 + i * 36)
        rr = 3.2 if i % 2 == 0 else 1.4
        pts.append((12 + rr * math.cos(a), 11.5 - rr * math.sin(a)))
    c.poly(pts, YELLOW, GOLD, 0.8)


def p_open(c):
    c.poly([(1.5, 3.5), (5.5, 3.5), (7, 5), (13.5, 5), (13.5, 13.5), (1.5, 13.5)], tint(BLUE, 0.45), INK)
    c.poly([(3.5, 7.5), (15.5, 7.5), (13.5, 13.5), (1.5, 13.5)], tint(BLUE, 0.7), INK)


def p_save(c):
    c.poly([(1.5, 1.5), (12.5, 1.5), (14.5, 3.5), (14.5, 14.5), (1.5, 14.5)], tint(BLUE, 0.2), INK)
    c.rect(4.5, 1.5, 11.5, 6.5, PAPER, INK)
    c.rect(9, 2.5, 10.5, 5.5, INK, None)
    c.rect(3.5, 9.5, 12.5, 14.5, LIGHT, INK)


def p_print(c):
    c.rect(4.5, 1.5, 11.5, 6.5, PAPER, INK)
    c.poly([(1.5, 6.5), (14.5, 6.5), (14.5, 12.5), (1.5, 12.5)], LIGHT, INK)
    c.rect(4.5, 10.5, 11.5, 14.5, PAPER, INK)
    c.disc(12.5, 8.5, 0.8, GREEN)


def p_spell(c):
    c.text('ABC', 0.8, 1.5, 5.5, INK, 1.0)
    c.lines([(4, 11), (7, 14), (13.5, 7.5)], GREEN, 1.6)


def p_clip_select(c):
    c.rect(2.5, 2.5, 13.5, 14.5, tint(BROWN, 0.5), INK)
    c.rect(5.5, 1.5, 10.5, 3.5, LIGHT, INK)
    c.rect(4.5, 5.5, 11.5, 12.5, PAPER, EDIT, 1.0, dash=(1.4, 1.0))


def p_cut(c):
    c.lines([(5, 1.5), (10.5, 10)], INK, 1.2)
    c.lines([(11, 1.5), (5.5, 10)], INK, 1.2)
    c.circle(4.5, 12, 2.3, RED, 1.2)
    c.circle(11.5, 12, 2.3, RED, 1.2)


def p_copy(c):
    sheet(c, 1.5, 1.5, 9.5, 11.5, 2.5)
    sheet(c, 6.5, 4.5, 14.5, 14.5, 2.5)
    text_lines(c, 8, 12.5, (9, 11, 13))


def p_paste(c):
    c.rect(1.5, 2.5, 11.5, 14.5, tint(BROWN, 0.5), INK)
    c.rect(4, 1.5, 9, 3.5, LIGHT, INK)
    sheet(c, 7.5, 6.5, 14.5, 15.0, 2.5)




def p_undo(c):
    c.arc(8.5, 9, 5, 90, -90, INK, 1.6, 4.5)
    c.lines([(8.5, 13.5), (5, 13.5)], INK, 1.6)
    c.lines([(8.5, 4.5), (5.5, 4.5)], INK, 1.6)
    c.head(2.0, 4.5, 180, EDIT, 4.5, 38)


def p_redo(c):
    c.arc(7.5, 9, 5, 90, 270, INK, 1.6, 4.5)
    c.lines([(7.5, 13.5), (11, 13.5)], INK, 1.6)
    c.lines([(7.5, 4.5), (10.5, 4.5)], INK, 1.6)
    c.head(14.0, 4.5, 0, EDIT, 4.5, 38)


def link(c, x, y, colour=INK):
    """Two chain links, the mark of a reference."""
    c.lines([(x, y + 3), (x - 1.5, y + 1.5), (x - 1.5, y), (x, y - 1.5), (x + 1.5, y - 1.5), (x + 3, y)], colour, 1.2)
    c.lines([(x + 3, y), (x + 4.5, y + 1.5), (x + 4.5, y + 3), (x + 3, y + 4.5), (x + 1.5, y + 4.5), (x, y + 3)],
            colour, 1.2)
    c.lines([(x + 0.8, y + 2.2), (x + 2.2, y + 0.8)], colour, 1.2)


def p_xref(c):
    sheet(c, 1.5, 1.5, 10.5, 13.5, 2.5)
    text_lines(c, 3.5, 8.5, (6, 8))
    c.disc(11.5, 11.5, 4.2, PAPER)
    link(c, 10, 10, FILE)


def p_bmp(c):
    c.rect(1.5, 2.5, 14.5, 13.5, tint(SKY, 0.5), INK)
    c.poly([(2, 13), (6.5, 7), (9.5, 10.5), (11, 9), (14, 13)], GREEN)
    c.disc(11, 5.5, 1.6, YELLOW)
    c.rect(1.5, 2.5, 14.5, 13.5, None, INK)


def p_hyperlink(c):
    c.lines([(7, 10.5), (4.5, 13), (2.5, 13), (1.5, 12), (1.5, 10), (5, 6.5), (7, 6.5), (8, 7.5)], INK, 1.4)
    c.lines([(9, 5.5), (11.5, 3), (13.5, 3), (14.5, 4), (14.5, 6), (11, 9.5), (9, 9.5), (8, 8.5)], BLUE, 1.4)


def p_order(c):
    c.rect(1.5, 1.5, 8.5, 8.5, PAPER, INK)
    c.rect(5.5, 5.5, 12.5, 12.5, tint(EDIT, 0.3), INK)
    c.arrow(14, 14.5, 14, 3.5, INK, 1.0, 2.6)


def p_in_front(c):
    c.rect(1.5, 1.5, 9.5, 9.5, PAPER, INK)
    c.rect(6.5, 6.5, 14.5, 14.5, tint(EDIT, 0.2), INK)


def p_behind(c):
    c.rect(6.5, 6.5, 14.5, 14.5, tint(EDIT, 0.2), INK)
    c.rect(1.5, 1.5, 9.5, 9.5, PAPER, INK)


def p_to_front(c):
    c.rect(1.5, 1.5, 7.5, 7.5, PAPER, INK)
    c.rect(4.5, 4.5, 10.5, 10.5, PAPER, INK)
    c.rect(8.5, 8.5, 14.5, 14.5, tint(EDIT, 0.2), INK)


def p_to_back(c):
    c.rect(8.5, 8.5, 14.5, 14.5, tint(EDIT, 0.2), INK)
    c.rect(4.5, 4.5, 10.5, 10.5, PAPER, INK)
    c.rect(1.5, 1.5, 7.5, 7.5, PAPER, INK)


def p_swap(c):
    c.rect(1.5, 1.5, 6.5, 6.5, PAPER, INK)
    c.rect(9.5, 9.5, 14.5, 14.5, tint(EDIT, 0.2), INK)
    c.arc_arrow(8, 8, 5.5, 80, 10, INK, 1.0, None, 2.6)
    c.arc_arrow(8, 8, 5.5, 260, 190, INK, 1.0, None, 2.6)


def p_help(c):
    c.disc(8, 8, 6.0, BLUE)
    c.text('?', 5.8, 4.5, 6.4, PAPER, 1.5)


# Context view toolbar.
def p_refresh(c):
    c.arc_arrow(8, 8, 5.5, 200, -60, GREEN, 1.8, None, 4.0)


def p_object_viewer(c):
    c.rect(1.5, 2.5, 14.5, 13.5, None, INK)
    c.rect(1.5, 2.5, 14.5, 4.5, LIGHT, INK)
    cube(c, 4.5, 7.5, 4.5, 2.5, tint(VIEW, 0.3))


def house(c, x0, y0, x1, y1, fill=PAPER, roof=None):
    mid = (x0 + x1) / 2
    c.poly([(x0, y1), (x0, y0), (mid, y0 - (x1 - x0) * 0.45), (x1, y0), (x1, y1)], fill, INK)
    if roof:
        c.poly([(x0 - 1, y0 + 0.5), (mid, y0 - (x1 - x0) * 0.45 - 0.5), (x1 + 1, y0 + 0.5)], roof, INK)


def p_lumbrix(c):
    sun(c, 11, 5, 2.2, 8, 1.2)
    c.poly([(1.5, 14.5), (8, 14.5), (14.5, 12.5)], GREY)  # the shadow
    house(c, 1.5, 9, 8.5, 14.5, PAPER, tint(RED, 0.2))


def p_gl_shader(c):
    sphere(c, 8, 8, 6.2, VIEW)


def p_hlr(c):
    cube(c, 2.5, 5.5, 7.5, 4.5, None, hidden=True)


def p_add_view(c):
    camera(c, 0.5, 4.5, 10.5, 7.0)
    badge_plus(c, 12.5, 12.5, VIEW)


def p_update_view(c):
    camera(c, 0.5, 4.5, 10.5, 7.0)
    c.disc(12.5, 12.5, 3.4, PAPER)
    c.arc_arrow(12.5, 12.5, 2.5, 210, -60, VIEW, 1.2, None, 2.4)


def clip_cube(c, colour=INK, fill=None):
    f, b = cube(c, 1.5, 5.5, 8.0, 5.0, fill, hidden=False, outline=colour)
    return f, b


def p_clip_new(c):
    c.rect(1.5, 5.5, 9.5, 13.5, None, GREY, 1.0, dash=(1.3, 1.0))
    c.lines([(1.5, 5.5), (6.5, 0.5), (14.5, 0.5), (14.5, 8.5), (9.5, 13.5)], GREY, 1.0, dash=(1.3, 1.0))
    badge_plus(c, 12.5, 12.5, VIEW)


def p_clip_on(c):
    clip_cube(c, INK, tint(VIEW, 0.4))
    c.poly([(5.5, 5.5), (10.5, 0.5), (10.5, 8.5), (5.5, 13.5)], VIEW)
    c.lines([(5.5, 5.5), (10.5, 0.5), (10.5, 8.5), (5.5, 13.5), (5.5, 5.5)], INK)


def p_clip_off(c):
    clip_cube(c, GREY)
    c.lines([(1.5, 14.5), (14.5, 1.5)], RED, 1.4)


def rotation(axis, positive):
    """A turn about the Y (upright) or X (level) axis, the arrow's sense
    giving the direction."""
    def draw(c):
        if axis == 'y':
            c.lines([(8, 1.0), (8, 15.0)], GREY)
            a0, a1 = (200, 340) if positive else (340, 200)
            c.arc_arrow(8, 9, 6.0, a0, a1, VIEW, 1.4, 2.5, 3.2)
            c.head(8, 1.0, 90, GREY, 2.4)
        else:
            c.lines([(1.0, 8), (15.0, 8)], GREY)
            a0, a1 = (110, 250) if positive else (250, 110)
            c.arc_arrow(7, 8, 2.5, a0, a1, VIEW, 1.4, 6.0, 3.2)
            c.head(15.0, 8, 0, GREY, 2.4)
    return draw


def walk(direction):
    def draw(c):
        floor(c)
        ends = {'fwd': ((8, 14), (8, 2.5)), 'back': ((8, 2.5), (8, 14)), 'left': ((13, 6), (2, 6)),
                'right': ((3, 6), (14, 6)), 'up': ((8, 13), (8, 1.5)), 'down': ((8, 1.5), (8, 13)),
                'fl': ((11, 14), (3, 3)), 'fr': ((5, 14), (13, 3)), 'bl': ((12, 3), (3, 14)),
                'br': ((4, 3), (13, 14))}
        (x0, y0), (x1, y1) = ends[direction]
        if direction in ('up', 'down'):
            # Stepping up and down: a stair beside the arrow.
            c.lines([(1.5, 14.5), (1.5, 11.5), (4.5, 11.5), (4.5, 8.5), (7.5, 8.5)], GREY)
            x0, x1 = 11, 11
        c.arrow(x0, y0, x1, y1, VIEW, 1.6, 4.0)
    return draw


def look(direction):
    def draw(c):
        eye(c, 8, 9.5, 5.5, 3.0)
        if direction == 'down':
            c.head(8, 15.8, -90, VIEW, 3.0)
        elif direction == 'up':
            c.arrow(8, 5.5, 8, 1.0, VIEW, 1.4, 3.2)
        elif direction == 'left':
            c.arrow(9, 3.0, 1.0, 3.0, VIEW, 1.4, 3.2)
        else:
            c.arrow(7, 3.0, 15.0, 3.0, VIEW, 1.4, 3.2)
    return draw


# Object snap: the geometry grey-black, the snapped place in the accent.
def p_snap_none(c):
    crosshair(c, 8, 8, 6)
    c.circle(8, 8, 6.0, RED, 1.2)
    c.lines([(3.8, 12.2), (12.2, 3.8)], RED, 1.2)


def p_snap_layer(c):
    layers(c, 2, 7.5, 4.0)
    c.disc(8, 5.0, 1.6, SNAP)


def p_snap_screen(c):
    c.rect(1.5, 2.5, 14.5, 11.5, tint(SKY, 0.7), INK)
    c.lines([(6, 14.5), (10, 14.5)], INK)
    c.lines([(8, 11.5), (8, 14.5)], INK)
    crosshair(c, 8, 7, 3, SNAP)


def p_snap_nearest(c):
    snap_line(c)
    c.lines([(12, 12), (8.8, 8.8)], GREY, 1.0)
    marker_square(c, 8, 8)
    c.head(8.8, 8.8, 135, GREY, 2.2)


def p_snap_end(c):
    snap_line(c, ((2.5, 13.5), (11.5, 4.5)))
    marker_square(c, 11.5, 4.5, 2.5)


def p_snap_mid(c):
    snap_line(c)
    c.poly([(8, 4.5), (11, 9.8), (5, 9.8)], tint(SNAP, 0.5), SNAP, 1.2)


def p_snap_intersection(c):
    c.lines([(1.5, 13.5), (14.5, 2.5)], INK)
    c.lines([(1.5, 4.5), (14.5, 11.5)], INK)
    c.lines([(5.5, 5.2), (10.5, 10.2)], SNAP, 1.4)
    c.lines([(5.5, 10.2), (10.5, 5.2)], SNAP, 1.4)


def p_snap_centre(c):
    c.circle(8, 8, 6.0)
    crosshair(c, 8, 8, 2.6, SNAP)


def p_snap_quadrant(c):
    c.circle(8, 9, 5.5)
    c.poly([(8, 1.0), (10.5, 3.5), (8, 6.0), (5.5, 3.5)], tint(SNAP, 0.5), SNAP, 1.2)


def p_snap_tangent(c):
    c.circle(7, 9.5, 4.5)
    c.lines([(0.5, 5.0), (15.5, 5.0)], INK)
    c.circle(7, 5.0, 1.8, SNAP, 1.2)


def p_snap_number(c):
    snap_line(c, ((1.5, 12.5), (14.5, 3.5)))
    for t in (0.25, 0.5, 0.75):
        x, y = 1.5 + 13 * t, 12.5 - 9 * t
        c.disc(x, y, 1.2, SNAP)


def p_snap_perp(c):
    c.lines([(1.5, 13.5), (14.5, 13.5)], INK)
    c.lines([(8, 13.5), (8, 2.0)], GREY)
    c.lines([(8, 10.0), (11.5, 10.0), (11.5, 13.5)], SNAP, 1.2)


def p_snap_virtual(c):
    c.lines([(1.5, 14.5), (5.5, 10.5)], INK)
    c.lines([(14.5, 14.5), (10.5, 10.5)], INK)
    c.lines([(5.5, 10.5), (8, 8)], GREY, 1.0, dash=(1, 0.8))
    c.lines([(10.5, 10.5), (8, 8)], GREY, 1.0, dash=(1, 0.8))
    marker_square(c, 8, 5.8, 2.0)


def p_snap_offset(c):
    c.disc(3.5, 12.5, 1.4, INK)
    c.lines([(3.5, 12.5), (11, 12.5)], GREY, 1.0, dash=(1, 0.8))
    c.lines([(11, 12.5), (11, 5.0)], GREY, 1.0, dash=(1, 0.8))
    crosshair(c, 11, 5.0, 3.0, SNAP)


def p_snap_offset_dist(c):
    snap_line(c, ((1.5, 13.5), (14.5, 13.5)))
    c.lines([(3.5, 11.5), (3.5, 3.5)], GREY)
    c.head(3.5, 3.5, 90, GREY, 2.4)
    c.head(3.5, 11.5, -90, GREY, 2.4)
    crosshair(c, 10, 4.0, 3.0, SNAP)


def p_snap_hatch(c):
    c.rect(1.5, 1.5, 11.5, 11.5, None, INK)
    for i in range(1, 4):
        d = i * 2.5
        c.lines([(1.5, 1.5 + d), (1.5 + d, 1.5)], GREY)
        c.lines([(11.5 - d, 11.5), (11.5, 11.5 - d)], GREY)
    c.lines([(1.5, 11.5), (11.5, 1.5)], GREY)
    marker_square(c, 11.5, 11.5, 2.5)


def symbol_chair(c, x=1.5, y=2.5, s=9.0, fill=PAPER):
    """A chair seen from above: the picture of a placed symbol."""
    c.rect(x, y, x + s, y + s * 0.25, LIGHT, INK)
    c.rect(x + 0.8, y + s * 0.25, x + s - 0.8, y + s, fill, INK)


def p_snap_fast_symbol(c):
    symbol_chair(c, 1.5, 1.5, 10.0)
    c.poly([(13, 7.0), (10.5, 11.5), (12.5, 11.5), (11, 15.5), (15, 10), (13, 10), (14.5, 7.0)], SNAP)


def p_snap_fast_3d(c):
    cube(c, 1.5, 6.5, 7.0, 4.0)
    c.poly([(13, 7.0), (10.5, 11.5), (12.5, 11.5), (11, 15.5), (15, 10), (13, 10), (14.5, 7.0)], SNAP)


def p_snap_quick(c):
    c.poly([(9.5, 0.5), (3.5, 9.0), (7.5, 9.0), (5.5, 15.5), (12.5, 6.0), (8.5, 6.0), (11.5, 0.5)],
           tint(SNAP, 0.3), SNAP)


def p_snap_selset(c):
    c.rect(1.5, 1.5, 14.5, 14.5, None, GREY, 1.0, dash=(1.4, 1.0))
    c.lines([(4, 12), (12, 4)], INK)
    marker_square(c, 12, 4, 2.0)


def p_snap_miss(c):
    marker_square(c, 5.5, 8, 3.0, INK)
    c.lines([(10, 8), (15, 8)], GREY)
    c.head(10, 8, 180, SNAP, 2.6)
    c.head(15.2, 8, 0, SNAP, 2.6)


def p_snap_aperture(c):
    c.rect(3.5, 3.5, 12.5, 12.5, tint(SNAP, 0.8), SNAP, 1.2)
    crosshair(c, 8, 8, 7.5)


# Navigation and projection pads.
def p_zoom_in(c):
    magnifier(c)
    c.lines([(4, 6.5), (9, 6.5)], INK, 1.4)
    c.lines([(6.5, 4), (6.5, 9)], INK, 1.4)


def p_zoom_out(c):
    magnifier(c)
    c.lines([(4, 6.5), (9, 6.5)], INK, 1.4)


def p_zoom_area(c):
    c.rect(1.5, 1.5, 10.5, 9.5, None, NAV, 1.0, dash=(1.4, 1.0))
    magnifier(c, 8.5, 8.5, 3.5)


def pan(angle):
    def draw(c):
        a = math.radians(angle)
        c.arrow(8 - 6 * math.cos(a), 8 + 6 * math.sin(a), 8 + 6.5 * math.cos(a), 8 - 6.5 * math.sin(a), NAV, 2.0,
                6.0)
    return draw


def p_identify(c):
    c.circle(6.5, 6.5, 5.5, INK, 1.0, tint(SKY, 0.6))
    c.lines([(6.5, 5.5), (6.5, 9.5)], NAV, 1.6)
    c.disc(6.5, 3.6, 0.9, NAV)
    c.poly([(9.5, 8.5), (9.5, 15.5), (11.2, 13.8), (12.6, 16), (13.6, 15.4), (12.3, 13.2), (14.6, 13)],
           PAPER, INK, 0.9)


def p_recalc(c):
    c.arc_arrow(8, 8, 5.5, 160, 20, NAV, 1.4, None, 3.0)
    c.arc_arrow(8, 8, 5.5, -20, -160, NAV, 1.4, None, 3.0)
    c.disc(8, 8, 1.5, INK)


def plan_square(c):
    c.rect(4.5, 4.5, 11.5, 11.5, PAPER, INK)


def p_parallel(c):
    cube(c, 1.5, 6.5, 7.0, 4.0, tint(NAV, 0.75))
    for y in (3.0, 8.5, 13.5):
        c.lines([(11.5, y), (15.5, y)], NAV, 0.9)


def elevation(side):
    def draw(c):
        house(c, 4.5, 7.5, 11.5, 13.5, PAPER)
        ends = {'front': ((8, 16.0), (8, 14.5), -90), 'left': ((0.5, 10.5), (3.8, 10.5), 0),
                'right': ((15.5, 10.5), (12.2, 10.5), 180), 'rear': ((8, 0.0), (8, 2.5), -90)}
        (x0, y0), (x1, y1), _ = ends[side]
        if side == 'front':
            c.head(8, 14.2, 90, NAV, 2.6)
        elif side == 'rear':
            c.head(8, 2.0, -90, NAV, 2.6)
        else:
            c.arrow(x0, y0, x1, y1, NAV, 1.2, 2.6)
        # The face the elevation shows, in the accent.
        face = {'front': [(4.5, 13.5), (11.5, 13.5)], 'left': [(4.5, 7.5), (4.5, 13.5)],
                'right': [(11.5, 7.5), (11.5, 13.5)], 'rear': [(4.5, 7.5), (8, 4.35), (11.5, 7.5)]}[side]
        c.lines(face, NAV, 1.6)
    return draw


def p_perspective(c):
    c.poly([(1.5, 2.5), (7.0, 5.5), (7.0, 10.5), (1.5, 13.5)], tint(NAV, 0.75), INK)
    c.poly([(7.0, 5.5), (14.5, 2.5), (14.5, 13.5), (7.0, 10.5)], tint(NAV, 0.5), INK)


def p_plan(c):
    c.rect(2.5, 2.5, 13.5, 13.5, PAPER, INK, 1.6)
    c.lines([(8, 2.5), (8, 9)], INK)
    c.arc(13.5, 13.5, 3.5, 180, 90, NAV)
    c.lines([(13.5, 13.5), (13.5, 10)], NAV)


def p_isometric(c):
    top = [(8, 1.5), (14, 4.75), (8, 8), (2, 4.75)]
    c.poly(top, tint(NAV, 0.8), INK)
    c.poly([(2, 4.75), (8, 8), (8, 14.5), (2, 11.25)], tint(NAV, 0.5), INK)
    c.poly([(8, 8), (14, 4.75), (14, 11.25), (8, 14.5)], tint(NAV, 0.3), INK)


def p_oblique(c):
    c.poly([(2.5, 5.5), (6.5, 1.5), (14.5, 1.5), (10.5, 5.5)], tint(NAV, 0.8), INK)
    c.poly([(10.5, 5.5), (14.5, 1.5), (14.5, 9.5), (10.5, 13.5)], tint(NAV, 0.4), INK)
    c.rect(2.5, 5.5, 10.5, 13.5, PAPER, INK)


# Rendering.
def p_mat_by_layer(c):
    layers(c, 2, 9.5, 3.5, None, 0.5, 10.5)
    sphere(c, 11, 5.5, 4.2, REND)


def p_mat_by_colour(c):
    c.rect(0.5, 8.5, 4.5, 12.5, RED, INK)
    c.rect(3.5, 10.5, 7.5, 14.5, BLUE, INK)
    sphere(c, 10.5, 6, 4.5, REND)


def p_load_mat(c):
    folder(c, 0.5, 6.5, 11.5, 14.5, tint(BLUE, 0.45))
    sphere(c, 11, 5, 4.0, REND)


def p_edit_mat(c):
    sphere(c, 6.5, 7.5, 5.5, REND)
    pencil(c)


def pencil(c, x0=8.5, y0=14.5, x1=15.0, y1=8.0):
    c.poly([(x0, y0), (x0 + 0.5, y0 - 2.5), (x1 - 1.5, y1 - 1.5), (x1, y1), (x0 + 2.5, y0 - 0.5)], YELLOW, INK, 0.9)
    c.poly([(x0, y0), (x0 + 0.5, y0 - 2.5), (x0 + 2.5, y0 - 0.5)], INK)


def p_rend_prefs(c):
    sun(c, 6.5, 6.5, 3.0, 8, 1.6)
    gear(c, 11.5, 11.5, 2.8)


def p_rend_prefs_viewer(c):
    sphere(c, 6.5, 6.5, 5.0, REND)
    gear(c, 11.5, 11.5, 2.8)


# Status and types toolbars.
def p_layer_manager(c):
    layers(c, 3, 4.0, 3.5, tint(STAT_ACCENT, 0.3))


STAT_ACCENT = BLUE


def p_linetype(c):
    c.lines([(1.5, 3.5), (14.5, 3.5)], INK, 1.2)
    c.lines([(1.5, 8), (14.5, 8)], INK, 1.2, dash=(3, 1.5))
    c.lines([(1.5, 12.5), (6.5, 12.5)], INK, 1.2)
    c.lines([(8.5, 12.5), (9.0, 12.5)], INK, 1.2)
    c.lines([(11, 12.5), (14.5, 12.5)], INK, 1.2)


def p_goto_view(c):
    camera(c, 0.5, 3.5, 9.5, 6.5)
    c.arrow(8, 13.5, 15, 13.5, STAT_ACCENT, 1.4, 3.4)


def layer_search(on):
    def draw(c):
        layers(c, 2, 5.5, 3.5, None, 0.5, 11.5)
        magnifier(c, 10.5, 9.5, 3.0, tint(SKY, 0.7) if on else PAPER)
        if on:
            c.circle(10.5, 9.5, 3.0, SNAP, 1.2)
    return draw


def p_wall_types(c):
    wall_plan(c, 3.5, 7.5, 0.5, 9.5)
    list_marks(c)


def p_door_types(c):
    door_plan(c, scale=0.62)
    list_marks(c)


def p_window_types(c):
    window_plan(c, 3.5, 8.5, 0.5, 9.5)
    list_marks(c)


def letter(ch):
    def draw(c):
        c.rect(1.5, 1.5, 14.5, 14.5, PAPER, GREY)
        c.text(ch, 5.5, 4.0, 8.0, INK, 1.4)
    return draw


# Entries of the shipped toolbar files: the geometry the command makes.
def vertex(c, x, y, colour=DRAW):
    c.rect(x - 1.2, y - 1.2, x + 1.2, y + 1.2, colour, None)


def p_line(c):
    c.lines([(2.5, 13.5), (13.5, 2.5)], INK)
    vertex(c, 2.5, 13.5)
    vertex(c, 13.5, 2.5)


def p_arc(c):
    c.arc(8, 11, 6, 180, 0)
    for a in (180, 90, 0):
        vertex(c, 8 + 6 * math.cos(math.radians(a)), 11 - 6 * math.sin(math.radians(a)))


def p_circle(c):
    c.circle(8, 8, 6)
    crosshair(c, 8, 8, 1.5, DRAW)


def p_rectangle(c):
    c.rect(1.5, 3.5, 14.5, 12.5)
    vertex(c, 1.5, 12.5)
    vertex(c, 14.5, 3.5)


def p_polyline(c):
    pts = [(1.5, 13.5), (5, 4.5), (10, 10.5), (14.5, 2.5)]
    c.lines(pts)
    for x, y in pts:
        vertex(c, x, y)


def p_ellipse(c):
    c.arc(8, 8, 7, 0, 360, INK, 1.0, 4.2)
    crosshair(c, 8, 8, 1.5, DRAW)


def p_curve(c):
    ctrl = [(1.5, 13.5), (3.5, 1.5), (12.5, 14.5), (14.5, 2.5)]
    c.lines(ctrl, GREY, 0.8, dash=(1.0, 0.8))
    pts = []
    for i in range(25):
        t = i / 24
        u = 1 - t
        pts.append(tuple(u ** 3 * a + 3 * u * u * t * b + 3 * u * t * t * d + t ** 3 * e
                         for a, b, d, e in zip(*ctrl)))
    c.lines(pts)
    for x, y in ctrl:
        vertex(c, x, y)


def p_hatch(c):
    c.rect(1.5, 1.5, 14.5, 14.5)
    for i in range(1, 6):
        d = i * 4.33
        if d <= 13:
            c.lines([(1.5, 1.5 + d), (1.5 + d, 1.5)], DRAW)
        e = d - 13
        if 0 < e < 13:
            c.lines([(1.5 + e, 14.5), (14.5, 1.5 + e)], DRAW)


def p_fill(c):
    c.poly([(1.5, 5.5), (9.5, 1.5), (14.5, 7.5), (11.5, 14.5), (3.5, 12.5)], tint(DRAW, 0.15), INK)


def p_point(c):
    c.lines([(4, 4), (12, 12)], INK, 1.2)
    c.lines([(4, 12), (12, 4)], INK, 1.2)
    c.disc(8, 8, 1.6, DRAW)


def p_move(c):
    for ang in (0, 90, 180, 270):
        a = math.radians(ang)
        c.arrow(8, 8, 8 + 7 * math.cos(a), 8 - 7 * math.sin(a), EDIT, 1.2, 3.0)
    c.disc(8, 8, 1.4, INK)


def p_copy_entity(c):
    c.rect(1.5, 1.5, 7.5, 7.5, PAPER, INK)
    c.rect(8.5, 8.5, 14.5, 14.5, tint(EDIT, 0.4), INK)
    c.arrow(3.5, 9.5, 7.0, 13.5, EDIT, 1.0, 2.6)


def p_rotate(c):
    c.poly([(3, 10.5), (7.5, 10.5), (7.5, 14.5), (3, 14.5)], PAPER, INK)
    c.poly([(8, 3), (12.5, 5), (10.5, 9.5), (6, 7.5)], tint(EDIT, 0.4), INK)
    c.arc_arrow(4.5, 12, 10, 15, 60, EDIT, 1.0, None, 2.6)


def p_mirror(c):
    c.lines([(8, 0.5), (8, 15.5)], GREY, 1.0, dash=(1.6, 1.0))
    c.poly([(6.5, 3.5), (6.5, 12.5), (1.5, 12.5)], PAPER, INK)
    c.poly([(9.5, 3.5), (9.5, 12.5), (14.5, 12.5)], tint(EDIT, 0.4), INK)


def p_scale(c):
    c.rect(1.5, 9.5, 6.5, 14.5, PAPER, INK)
    c.rect(1.5, 1.5, 14.5, 14.5, None, EDIT, 1.0, dash=(1.5, 1.0))
    c.arrow(5, 11, 12.5, 3.5, EDIT, 1.2, 3.2)


def p_erase(c):
    c.poly([(2, 10), (8, 4), (14, 10), (10, 14), (6, 14)], PAPER, INK)
    c.poly([(8, 4), (14, 10), (11.5, 12.5), (5.5, 6.5)], tint(EDIT, 0.3), INK)
    c.lines([(6, 14.5), (15, 14.5)], GREY)


def p_trim(c):
    c.lines([(8, 1.5), (8, 14.5)], INK, 1.2)
    c.lines([(1.5, 8), (8, 8)], INK)
    c.lines([(8, 8), (14.5, 8)], RED, 1.0, dash=(1.2, 1.0))
    c.lines([(10.5, 10.5), (14.5, 14.5)], EDIT, 1.0)
    c.lines([(14.5, 10.5), (10.5, 14.5)], EDIT, 1.0)


def p_fillet(c):
    c.lines([(2.5, 14.5), (2.5, 9.5)], INK)
    c.arc(9.5, 9.5, 7, 180, 90, EDIT, 1.4)
    c.lines([(9.5, 2.5), (14.5, 2.5)], INK)
    c.lines([(2.5, 9.5), (2.5, 2.5), (9.5, 2.5)], GREY, 1.0, dash=(1.0, 0.9))


def p_stretch(c):
    c.rect(1.5, 4.5, 9.5, 11.5, PAPER, INK)
    c.rect(7.0, 2.5, 12.0, 13.5, None, GREY, 1.0, dash=(1.3, 1.0))
    c.arrow(9.5, 8, 15.5, 8, EDIT, 1.4, 3.2)


def p_explode(c):
    c.rect(5.5, 5.5, 10.5, 10.5, tint(EDIT, 0.4), INK)
    for ang in (45, 135, 225, 315):
        a = math.radians(ang)
        c.lines([(8 + 4.2 * math.cos(a), 8 - 4.2 * math.sin(a)), (8 + 7.5 * math.cos(a), 8 - 7.5 * math.sin(a))],
                INK)
    for ang in (0, 90, 180, 270):
        a = math.radians(ang)
        c.disc(8 + 6.5 * math.cos(a), 8 - 6.5 * math.sin(a), 0.9, EDIT)


def p_wall(c):
    fill = tint(ARCH, 0.55)
    c.poly([(1.5, 14.5), (1.5, 1.5), (14.5, 1.5), (14.5, 5.5), (5.5, 5.5), (5.5, 14.5)], fill, INK)


def door_plan(c, scale=1.0):
    s = scale
    wall_plan(c, 10.5 * s, 14.5 * s, 0.5, 15.5 * s, gap=(3.5 * s, 12.5 * s))
    c.arc(3.5 * s, 10.5 * s, 9 * s, 0, 90, ARCH)
    c.lines([(3.5 * s, 10.5 * s), (3.5 * s, 1.5 * s)], INK, 1.4)


def p_door(c):
    door_plan(c)


def window_plan(c, y0=5.5, y1=10.5, x0=0.5, x1=15.5):
    g0, g1 = x0 + (x1 - x0) * 0.25, x0 + (x1 - x0) * 0.75
    wall_plan(c, y0, y1, x0, x1, gap=(g0, g1))
    c.rect(g0, y0, g1, y1, tint(SKY, 0.6), None)
    c.lines([(g0, y0), (g1, y0)], INK)
    c.lines([(g0, y1), (g1, y1)], INK)
    c.lines([(g0, (y0 + y1) / 2), (g1, (y0 + y1) / 2)], ARCH, 1.2)


def p_window(c):
    window_plan(c)


def p_slab(c):
    c.poly([(1.0, 9.5), (5.5, 5.0), (15.0, 5.0), (10.5, 9.5)], tint(ARCH, 0.55), INK)
    c.poly([(1.0, 9.5), (10.5, 9.5), (10.5, 12.0), (1.0, 12.0)], tint(ARCH, 0.2), INK)
    c.poly([(10.5, 9.5), (15.0, 5.0), (15.0, 7.5), (10.5, 12.0)], tint(ARCH, 0.05), INK)


def p_roof(c):
    c.poly([(0.5, 10.5), (8, 2.5), (15.5, 10.5)], tint(RED, 0.3), INK)
    c.rect(2.5, 10.5, 13.5, 14.5, PAPER, INK)


def p_stair(c):
    pts = [(1.5, 14.5), (1.5, 11.5), (5, 11.5), (5, 8.0), (8.5, 8.0), (8.5, 4.5), (12, 4.5), (12, 1.5),
           (14.5, 1.5), (14.5, 14.5)]
    c.poly(pts, tint(ARCH, 0.55), INK)


def p_symbol(c):
    symbol_chair(c, 2.5, 2.0, 11.0, tint(ARCH, 0.55))
    c.disc(3.3, 13.0, 1.4, ARCH)


def p_text(c):
    c.text('A', 3.5, 2.0, 10, INK, 1.6)
    c.lines([(1.5, 14.5), (14.5, 14.5)], NOTE)


def p_para_text(c):
    c.text('T', 1.0, 1.5, 5.5, NOTE, 1.4)
    c.lines([(7.5, 2.5), (14.5, 2.5)], INK)
    c.lines([(7.5, 5.5), (14.5, 5.5)], INK)
    for y in (9.0, 12.0, 15.0):
        c.lines([(1.5, y), (14.5 if y < 15 else 9.5, y)], INK)


def p_dimension(c):
    c.lines([(1.5, 14.5), (1.5, 4.5)], GREY)
    c.lines([(14.5, 14.5), (14.5, 4.5)], GREY)
    c.lines([(3.5, 8.5), (12.5, 8.5)], INK)
    c.head(1.5, 8.5, 180, NOTE, 3.0)
    c.head(14.5, 8.5, 0, NOTE, 3.0)
    c.lines([(5.5, 5.5), (10.5, 5.5)], INK, 1.0)


def p_leader(c):
    c.lines([(3.5, 12.5), (9.5, 5.5), (14.5, 5.5)], INK)
    c.head(2.0, 14.2, 229, NOTE, 3.2)
    c.lines([(9.5, 2.5), (14.5, 2.5)], GREY)


def p_label(c):
    c.poly([(1.5, 4.5), (11.0, 4.5), (14.5, 8), (11.0, 11.5), (1.5, 11.5)], tint(NOTE, 0.6), INK)
    c.circle(11.0, 8, 1.0, INK)
    c.lines([(3.5, 8), (8, 8)], INK)


def p_toolbars(c):
    c.rect(0.5, 2.5, 11.5, 7.5, LIGHT)
    for x in (2.0, 5.5, 9.0):
        c.rect(x, 3.7, x + 1.4, 6.3, PAPER, GREY, 0.8)
    gear(c, 11.5, 11.5, 2.8)


# The object viewer's tool bars.
def p_orbit(c):
    sphere(c, 8, 8, 3.5, NAV)
    c.arc_arrow(8, 8, 7.0, 200, 520 - 180, NAV, 1.0, 3.0, 2.8)


def p_walkthrough(c):
    for x, y in ((4.5, 10.5), (10.5, 4.5)):
        c.poly([(x - 1.5, y + 3), (x - 2.0, y), (x - 1.0, y - 2.5), (x + 1.0, y - 2.5), (x + 2.0, y),
                (x + 1.5, y + 3)], tint(NAV, 0.3), INK, 0.8)
        c.disc(x, y + 4.5, 1.3, tint(NAV, 0.3))


def lens(c):
    c.rect(1.5, 5.5, 8.5, 11.5, LIGHT)
    c.poly([(8.5, 6.5), (11.5, 4.5), (11.5, 12.5), (8.5, 10.5)], GREY, INK)


def p_lens_plus(c):
    lens(c)
    c.lines([(13, 1.5), (13, 6.5)], NAV, 1.4)
    c.lines([(10.5, 4), (15.5, 4)], NAV, 1.4)


def p_lens_minus(c):
    lens(c)
    c.lines([(10.5, 4), (15.5, 4)], NAV, 1.4)


def p_delete(c):
    c.lines([(3, 3), (13, 13)], RED, 2.2)
    c.lines([(13, 3), (3, 13)], RED, 2.2)


def p_hidden(c):
    cube(c, 2.5, 5.5, 7.5, 4.5, tint(VIEW, 0.6))


def p_raytrace(c):
    sphere(c, 10, 10, 4.5, REND)
    c.disc(2.5, 2.5, 1.6, YELLOW)
    for tx, ty in ((8.5, 6.0), (6.0, 8.5), (10.0, 5.0)):
        c.lines([(3.5, 3.5), (tx, ty)], GOLD, 0.9)


def p_aero_link(c):
    c.poly([(3.5, 1.5), (3.5, 13.5), (6.3, 10.8), (8.5, 15.0), (10.5, 14.0), (8.3, 9.9), (12.0, 9.6)],
           PAPER, INK)
    c.disc(12.5, 3.5, 2.0, EDIT)


def p_revert(c):
    sphere(c, 9.5, 9.5, 5.0, LIGHT)
    c.arc_arrow(6.5, 6.5, 5.0, 10, 200, EDIT, 1.4, None, 3.2)


def checker(c, x0, y0, x1, y1, n=4, colour=REND):
    s = (x1 - x0) / n
    for i in range(n):
        for j in range(n):
            c.rect(x0 + i * s, y0 + j * s, x0 + (i + 1) * s, y0 + (j + 1) * s,
                   colour if (i + j) % 2 == 0 else PAPER, None)
    c.rect(x0, y0, x1, y1, None, INK)


def p_glyph_material(c):
    checker(c, 1.5, 1.5, 14.5, 14.5, 4)


def p_material_folder(c):
    folder(c, 0.5, 3.5, 12.5, 13.5)
    sphere(c, 11.5, 11.5, 3.5, REND)


def p_texture_folder(c):
    folder(c, 0.5, 3.5, 12.5, 13.5)
    checker(c, 9.0, 9.0, 15.0, 15.0, 3)


def p_browse(c):
    for x in (3.5, 8, 12.5):
        c.disc(x, 10, 1.5, INK)
    c.lines([(1.5, 13.5), (14.5, 13.5)], FILE)


def p_sunlight(c):
    sun(c, 8, 8, 3.2, 8, 2.3)


def ambient(n):
    def draw(c):
        c.disc(8, 6.5, 5.5, tint(YELLOW, 0.6))
        c.circle(8, 6.5, 5.5, GOLD)
        xs = {2: (6, 10), 3: (4.5, 8, 11.5), 4: (3.5, 6.5, 9.5, 12.5)}[n]
        for x in xs:
            c.disc(x, 14, 1.1, GOLD)
    return draw


def p_lamps(c):
    bulb(c, 8, 6.0, 4.2, YELLOW)
    for ang in (150, 90, 30):
        a = math.radians(ang)
        c.lines([(8 + 5.4 * math.cos(a), 6 - 5.4 * math.sin(a)), (8 + 7.0 * math.cos(a), 6 - 7.0 * math.sin(a))],
                GOLD)


def p_day_night(c):
    c.disc(8, 8, 6.0, YELLOW)
    c.poly([(8, 2), (8, 14), (14.5, 14.5), (14.5, 1.5)], (255, 255, 255))
    c.arc(8, 8, 6.0, 90, -90, GOLD)
    c.disc(9.5, 8, 6.0, DARKBLUE)


# The drop-down entries and further buttons of the shipped toolbar files.
def p_arc_centre_angle(c):
    c.arc(5.5, 11.5, 9, 0, 70)
    c.lines([(14.5, 11.5), (5.5, 11.5), (5.5 + 9 * math.cos(math.radians(70)), 11.5 - 9 * math.sin(math.radians(70)))],
            GREY)
    c.arc(5.5, 11.5, 3.5, 0, 70, DRAW, 1.2)
    crosshair(c, 5.5, 11.5, 1.5, DRAW)


def p_arc_centre_length(c):
    c.arc(8, 12.5, 7, 0, 180, GREY)
    c.arc(8, 12.5, 7, 20, 110, DRAW, 1.8)
    crosshair(c, 8, 12.5, 1.5, DRAW)


def p_arc_centre_chord(c):
    c.arc(8, 11.5, 6.5, 20, 160)
    a, b = math.radians(20), math.radians(160)
    c.lines([(8 + 6.5 * math.cos(a), 11.5 - 6.5 * math.sin(a)), (8 + 6.5 * math.cos(b), 11.5 - 6.5 * math.sin(b))],
            DRAW, 1.2)
    crosshair(c, 8, 11.5, 1.5, DRAW)


def p_arc_tangent(c):
    c.lines([(1.5, 13.5), (8, 13.5)], GREY)
    c.arc(8, 8.5, 5, -90, 90, INK)
    vertex(c, 8, 13.5)
    vertex(c, 8, 3.5)


def p_circle_diameter(c):
    c.circle(8, 8, 6)
    c.lines([(3.8, 12.2), (12.2, 3.8)], DRAW)
    vertex(c, 3.8, 12.2)
    vertex(c, 12.2, 3.8)


def p_freehand(c):
    pts = [(1.5 + i * 0.5, 9 + 3.5 * math.sin(i * 0.55) * (0.4 + i / 40)) for i in range(22)]
    c.lines(pts, INK)
    pencil(c, 10.5, 11.5, 15.0, 7.0)


def p_linked_lines(c):
    pts = [(1.5, 13.5), (1.5, 3.5), (8, 3.5), (8, 12.5), (14.5, 12.5)]
    c.lines(pts)
    for x, y in pts:
        vertex(c, x, y)


def p_chamfer(c):
    c.lines([(2.5, 14.5), (2.5, 8.5)], INK)
    c.lines([(2.5, 8.5), (8.5, 2.5)], EDIT, 1.4)
    c.lines([(8.5, 2.5), (14.5, 2.5)], INK)
    c.lines([(2.5, 8.5), (2.5, 2.5), (8.5, 2.5)], GREY, 1.0, dash=(1.0, 0.9))


def p_array_rect(c):
    for i in range(3):
        for j in range(3):
            x, y = 1.5 + i * 5, 1.5 + j * 5
            c.rect(x, y, x + 3, y + 3, PAPER if (i, j) == (0, 0) else tint(EDIT, 0.4), INK)


def p_array_polar(c):
    c.circle(8, 8, 5.0, GREY, 0.8)
    for k in range(6):
        a = math.radians(90 + k * 60)
        x, y = 8 + 5.0 * math.cos(a), 8 - 5.0 * math.sin(a)
        c.rect(x - 1.5, y - 1.5, x + 1.5, y + 1.5, PAPER if k == 0 else tint(EDIT, 0.4), INK)


def p_divide(c):
    c.lines([(1.5, 8), (14.5, 8)])
    for x in (1.5, 5.8, 10.2, 14.5):
        c.lines([(x, 5), (x, 11)], EDIT, 1.2)


def p_intersect(c):
    c.circle(5.5, 8, 4.5)
    c.circle(10.5, 8, 4.5)
    # The shared part of the two, in the accent.
    lens = [(5.5 + 4.5 * math.cos(math.radians(a)), 8 - 4.5 * math.sin(math.radians(a))) for a in range(-56, 57, 8)]
    lens += [(10.5 + 4.5 * math.cos(math.radians(a)), 8 - 4.5 * math.sin(math.radians(a))) for a in range(124, 237, 8)]
    c.poly(lens, tint(EDIT, 0.3), INK)


def p_grids(c):
    for v in (2.5, 8, 13.5):
        c.lines([(v, 1.5), (v, 14.5)], ARCH)
        c.lines([(1.5, v), (14.5, v)], ARCH)
    c.disc(8, 8, 1.3, INK)


def p_entities_3d(c):
    cube(c, 1.5, 6.5, 6.5, 3.5, tint(ARCH, 0.5))
    sphere(c, 11.5, 11.0, 3.5, ARCH)


def axes(c, x=2.5, y=13.5):
    c.arrow(x, y, x + 5, y, GREY, 0.8, 2.0)
    c.arrow(x, y, x, y - 5, GREY, 0.8, 2.0)
    c.arrow(x, y, x + 3, y - 3, GREY, 0.8, 2.0)


def p_line_3d(c):
    axes(c)
    c.lines([(6.5, 10.5), (14.5, 2.5)], INK)
    vertex(c, 6.5, 10.5, ARCH)
    vertex(c, 14.5, 2.5, ARCH)


def p_marker(c):
    axes(c)
    crosshair(c, 11, 6, 3.5, INK)
    c.lines([(11, 6), (13.5, 3.5)], INK)
    c.disc(11, 6, 1.2, ARCH)


def p_polygon_3d(c):
    c.poly([(1.5, 11.5), (5.5, 4.5), (12.5, 2.5), (14.5, 8.5), (9.5, 13.5)], tint(ARCH, 0.5), INK)
    for x, y in ((1.5, 11.5), (5.5, 4.5), (12.5, 2.5), (14.5, 8.5), (9.5, 13.5)):
        vertex(c, x, y, ARCH)


def p_edit_3d(c):
    cube(c, 1.5, 7.5, 6.5, 3.5, tint(ARCH, 0.5))
    c.arrow(13, 14.5, 13, 1.5, ARCH, 1.4, 3.4)


def p_settings_3d(c):
    cube(c, 1.5, 5.5, 7.0, 4.0, tint(ARCH, 0.5))
    gear(c, 11.5, 11.5, 2.8)


def p_geometry(c):
    c.poly([(1.5, 14.5), (14.5, 14.5), (1.5, 2.5)], tint(NOTE, 0.7), INK)
    c.lines([(1.5, 11.5), (4.5, 11.5), (4.5, 14.5)], NOTE)
    c.arc(14.5, 14.5, 4.5, 180, 138, NOTE, 1.2)


def p_reference_angle(c):
    c.lines([(1.5, 13.5), (14.5, 13.5)], INK)
    c.lines([(1.5, 13.5), (12.5, 3.0)], INK)
    c.arc_arrow(1.5, 13.5, 8.5, 0, 40, NOTE, 1.2, None, 2.6)


ICONS = {
    '_Default': p_default, 'Dummy': p_blank, 'KTB_Context': p_ktb_context,
    'Hint': p_hint, 'Attention': p_attention, 'Information': p_information, 'Prompt': p_prompt,
    # standard toolbar
    'STD_NewFile': p_new, 'STD_OpenFile': p_open, 'STD_Save': p_save, 'STD_Print': p_print,
    'STD_SpellCheck': p_spell, 'STD_ClipboardSelect': p_clip_select, 'STD_Cut': p_cut, 'STD_Copy': p_copy,
    'STD_Paste': p_paste, 'STD_Undo': p_undo, 'STD_Redo': p_redo, 'STD_InsertXRef': p_xref,
    'STD_InsertBMP': p_bmp, 'STD_Hyperlink': p_hyperlink, 'STD_order': p_order, 'std_help': p_help,
    'STD_inFront': p_in_front, 'STD_behind': p_behind, 'STD_tofront': p_to_front, 'STD_toback': p_to_back,
    'STD_swap': p_swap,
    # context view toolbar
    'STD_REFRESH': p_refresh, 'ObjectViewer': p_object_viewer, 'Lumbrix': p_lumbrix,
    'OpenGLShader': p_gl_shader, 'HLR': p_hlr, 'AddView': p_add_view, 'UpdateView': p_update_view,
    'ClipCubeNew': p_clip_new, 'ClipCubeOn': p_clip_on, 'ClipCubeOff': p_clip_off,
    'ROTATEPOSY': rotation('y', True), 'ROTATENEGY': rotation('y', False), 'ROTATEPOSX': rotation('x', True),
    'ROTATENEGX': rotation('x', False),
    'WALKFWD': walk('fwd'), 'WALKBACK': walk('back'), 'STEPLEFT': walk('left'), 'STEPRIGHT': walk('right'),
    'STEPUP': walk('up'), 'STEPDOWN': walk('down'), 'LOOKUP': look('up'), 'LOOKDOWN': look('down'),
    'LOOKLEFT': look('left'), 'LOOKRIGHT': look('right'),
    # object snap
    'None': p_snap_none, 'LyrSnap': p_snap_layer, 'OnScreen': p_snap_screen, 'Nearest': p_snap_nearest,
    'EndPnt': p_snap_end, 'MidPnt': p_snap_mid, 'Intsect': p_snap_intersection, 'CntrPnt': p_snap_centre,
    'Quadrant': p_snap_quadrant, 'Tangent': p_snap_tangent, 'NoPnts': p_snap_number, 'Perp': p_snap_perp,
    'Virtual': p_snap_virtual, 'Offset': p_snap_offset, 'OffsetDist': p_snap_offset_dist,
    'SrchHatch': p_snap_hatch, 'FastSym': p_snap_fast_symbol, 'Fast3D': p_snap_fast_3d, 'Quick': p_snap_quick,
    'SelSet': p_snap_selset, 'MissDist': p_snap_miss, 'ApertureON': p_snap_aperture,
    # navigation and projection pads
    'ZoomIn': p_zoom_in, 'PanUp': pan(90), 'Identify': p_identify, 'PanLeft': pan(180),
    'ReCalc': p_recalc, 'PanRight': pan(0), 'ZoomOut': p_zoom_out, 'PanDown': pan(270),
    'ZoomArea': p_zoom_area, 'parallel': p_parallel, 'frontelev': elevation('front'),
    'perspective': p_perspective, 'leftelev': elevation('left'), 'plan': p_plan, 'rightelev': elevation('right'),
    'isometric': p_isometric, 'rearelev': elevation('rear'), 'oblique': p_oblique,
    # rendering
    'matbylyr': p_mat_by_layer, 'matbyclr': p_mat_by_colour, 'loadmat': p_load_mat,
    'editmat': p_edit_mat, 'rendpreflumbrix': p_rend_prefs, 'rendprefo2c': p_rend_prefs_viewer,
    # status and types toolbars
    'Layer_Manager': p_layer_manager, 'Linetype': p_linetype, 'GotoView': p_goto_view,
    'LayerSearchOff': layer_search(False), 'LayerSearchOn': layer_search(True), 'WallTypeManager': p_wall_types,
    'DoorTypeManager': p_door_types, 'WindowTypeManager': p_window_types,
    # the one-letter toggles keep their letter, drawn as the rest are
    **{'Letter_' + ch: letter(ch) for ch in 'SWOTHLUDFBK'},
    # entries of the shipped toolbar files
    'Line': p_line, 'Arc': p_arc, 'Circle': p_circle, 'Rectangle': p_rectangle, 'Polyline': p_polyline,
    'Ellipse': p_ellipse, 'Curve': p_curve, 'Hatch': p_hatch, 'Fill': p_fill, 'Point': p_point,
    'Move': p_move, 'CopyEnt': p_copy_entity, 'Rotate': p_rotate, 'Mirror': p_mirror, 'Scale': p_scale,
    'Erase': p_erase, 'Trim': p_trim, 'Fillet': p_fillet, 'Stretch': p_stretch, 'Explode': p_explode,
    'Wall': p_wall, 'Door': p_door, 'Window': p_window, 'Slab': p_slab, 'Roof': p_roof, 'Stair': p_stair,
    'Symbol': p_symbol, 'Text': p_text, 'ParaText': p_para_text, 'Dimension': p_dimension, 'Leader': p_leader,
    'Label': p_label, 'Toolbars': p_toolbars,
    'ArcCentreAngle': p_arc_centre_angle, 'ArcCentreLength': p_arc_centre_length,
    'ArcCentreChord': p_arc_centre_chord, 'ArcTangent': p_arc_tangent, 'CircleDiameter': p_circle_diameter,
    'Freehand': p_freehand, 'LinkedLines': p_linked_lines, 'Chamfer': p_chamfer, 'ArrayRect': p_array_rect,
    'ArrayPolar': p_array_polar, 'Divide': p_divide, 'Intersect': p_intersect, 'Grids': p_grids,
    'Entities3D': p_entities_3d, 'Line3D': p_line_3d, 'Marker': p_marker, 'Polygon3D': p_polygon_3d,
    'Edit3D': p_edit_3d, 'Settings3D': p_settings_3d, 'Geometry': p_geometry, 'RefAngle': p_reference_angle,
    # the object viewer's tool bars
    'orbit': p_orbit, 'walkthrough': p_walkthrough, 'Lens_plus': p_lens_plus, 'lens_minus': p_lens_minus,
    'walkfwdlft': walk('fl'), 'walkfwdrht': walk('fr'), 'walkbcklft': walk('bl'), 'walkbckrht': walk('br'),
    'Delete': p_delete, 'Hidden': p_hidden, 'raytrace': p_raytrace, 'aero_link': p_aero_link,
    'glyphrevert': p_revert, 'glyphmaterial': p_glyph_material, 'KV_Material_Folder': p_material_folder,
    'KV_Texture_Folder': p_texture_folder, 'Browse': p_browse, '_Blank': p_blank,
    'SunLight': p_sunlight, 'AmbientTwo': ambient(2), 'AmbientThree': ambient(3),
    'AmbientFour': ambient(4), 'Lamps_On': p_lamps, 'DayNight': p_day_night,
}

# The sizes the program carries, by file suffix.
SIZES = (('', 16), ('24', 24), ('32', 32), ('48', 48))


def png_bytes(px):
    h, w = len(px), len(px[0])
    raw = b''.join(b'\x00' + b''.join(struct.pack('BBBB', *p) for p in row) for row in px)

    def chunk(kind, data):
        c = kind + data
        return struct.pack('>I', len(data)) + c + struct.pack('>I', zlib.crc32(c) & 0xffffffff)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def eye_dropper(c):
    """A pipette lying from the lower left to the upper right, its rubber
    bulb dark, its glass tube light with a drop of colour in it."""
    c.lines([(2.5, 13.5), (10, 6)], INK, 3.0)
    c.lines([(2.5, 13.5), (10, 6)], LIGHT, 1.4)
    c.lines([(3.2, 12.8), (6, 10)], RED, 1.4)
    c.lines([(1.0, 15.0), (2.5, 13.5)], INK, 1.0)
    c.lines([(8.5, 4.5), (11.5, 7.5)], INK, 1.6)
    c.disc(12, 4, 3.0, GREY)
    c.circle(12, 4, 3.0, INK)


# Pictures of the support tree's picture folder ("Support Files/Toolbars"),
# read from there by name, with a size suffix chosen by the screen's density.
PICTURES = {'kvEyeDropper': eye_dropper}


def draw(picture, size):
    c = Canvas(size)
    picture(c)
    return c.rows()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'support', 'icons')
    pictures = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(__file__), '..', 'support', 'Support Files', 'Toolbars')
    os.makedirs(pictures, exist_ok=True)
    for name, picture in PICTURES.items():
        for suffix, size in SIZES:
            with open(os.path.join(pictures, name + suffix + '.png'), 'wb') as f:
                f.write(png_bytes(draw(picture, size)))
    os.makedirs(out, exist_ok=True)
    for name, picture in sorted(ICONS.items()):
        # Resource names are compared without regard to case: stored upper-cased.
        stem = name.upper()
        for suffix, size in SIZES:
            with open(os.path.join(out, stem + suffix + '.png'), 'wb') as f:
                f.write(png_bytes(draw(picture, size)))


if __name__ == '__main__':
    main()
