#!/usr/bin/env python3
"""Draws the program's own toolbar icons into support/icons.

Every icon is a small coloured tile with a short mark on it: one to three
letters of a 3x5 pixel alphabet, or an arrow. The tile's colour says which
family the button belongs to (file, edit, view, snap, ...). Each icon is
written at 16 pixels (NAME.png) and scaled up by whole pixels to 32 and 48
(NAME32.png, NAME48.png); other sizes centre the 16-pixel image.

Only the standard library is used: the PNG writer is the few lines below.

It also draws the few pictures the program reads by name from the support
tree's picture folder (the eye dropper), at 16, 24, 32 and 48 pixels.

    python3 tools/make_toolbar_icons.py [icon folder [picture folder]]
"""
import os
import struct
import sys
import zlib

GLYPHS = {
    'A': ['010', '101', '111', '101', '101'], 'B': ['110', '101', '110', '101', '110'],
    'C': ['011', '100', '100', '100', '011'], 'D': ['110', '101', '101', '101', '110'],
    'E': ['111', '100', '110', '100', '111'], 'F': ['111', '100', '110', '100', '100'],
    'G': ['011', '100', '101', '101', '011'], 'H': ['101', '101', '111', '101', '101'],
    'I': ['111', '010', '010', '010', '111'], 'J': ['001', '001', '001', '101', '010'],
    'K': ['101', '101', '110', '101', '101'], 'L': ['100', '100', '100', '100', '111'],
    'M': ['101', '111', '111', '101', '101'], 'N': ['110', '101', '101', '101', '101'],
    'O': ['010', '101', '101', '101', '010'], 'P': ['110', '101', '110', '100', '100'],
    'Q': ['010', '101', '101', '110', '011'], 'R': ['110', '101', '110', '101', '101'],
    'S': ['011', '100', '010', '001', '110'], 'T': ['111', '010', '010', '010', '010'],
    'U': ['101', '101', '101', '101', '111'], 'V': ['101', '101', '101', '101', '010'],
    'W': ['101', '101', '111', '111', '101'], 'X': ['101', '101', '010', '101', '101'],
    'Y': ['101', '101', '010', '010', '010'], 'Z': ['111', '001', '010', '100', '111'],
    '0': ['111', '101', '101', '101', '111'], '1': ['010', '110', '010', '010', '111'],
    '2': ['110', '001', '010', '100', '111'], '3': ['110', '001', '010', '001', '110'],
    '+': ['000', '010', '111', '010', '000'], '-': ['000', '000', '111', '000', '000'],
    '?': ['110', '001', '010', '000', '010'], '*': ['101', '010', '111', '010', '101'],
    '<': ['001', '010', '100', '010', '001'], '>': ['100', '010', '001', '010', '100'],
    '^': ['010', '101', '000', '000', '000'], 'v': ['000', '000', '000', '101', '010'],
    '.': ['000', '000', '000', '000', '010'], '/': ['001', '001', '010', '100', '100'],
}

# Tile colours by family.
FILE = (52, 101, 164)
EDIT = (117, 80, 123)
VIEW = (78, 154, 6)
SNAP = (196, 160, 0)
NAV = (32, 74, 135)
REND = (206, 92, 0)
STAT = (85, 87, 83)
DRAW = (164, 0, 0)
ARCH = (143, 89, 2)
NOTE = (0, 120, 120)
MSG = (46, 52, 54)

# name -> (colour, mark)
ICONS = {
    '_Default': (STAT, '?'), 'Dummy': (STAT, ''), 'KTB_Context': (STAT, 'CTX'),
    'Hint': (MSG, '>'), 'Attention': ((204, 0, 0), '!'), 'Information': (NAV, 'I'), 'Prompt': (MSG, '?'),
    # standard toolbar
    'STD_NewFile': (FILE, 'NEW'), 'STD_OpenFile': (FILE, 'OPN'), 'STD_Save': (FILE, 'SAV'),
    'STD_Print': (FILE, 'PRN'), 'STD_SpellCheck': (FILE, 'ABC'), 'STD_ClipboardSelect': (EDIT, 'SEL'),
    'STD_Cut': (EDIT, 'CUT'), 'STD_Copy': (EDIT, 'CPY'), 'STD_Paste': (EDIT, 'PST'),
    'STD_Undo': (EDIT, '<'), 'STD_Redo': (EDIT, '>'), 'STD_InsertXRef': (FILE, 'XR'),
    'STD_InsertBMP': (FILE, 'IMG'), 'STD_Hyperlink': (FILE, 'URL'), 'STD_order': (EDIT, 'ORD'),
    'std_help': (NAV, '?'), 'STD_inFront': (EDIT, 'IF'), 'STD_behind': (EDIT, 'BH'),
    'STD_tofront': (EDIT, 'TF'), 'STD_toback': (EDIT, 'TB'), 'STD_swap': (EDIT, 'SW'),
    # context view toolbar
    'STD_REFRESH': (VIEW, 'RF'), 'ObjectViewer': (VIEW, 'OV'), 'Lumbrix': (REND, 'LX'),
    'OpenGLShader': (VIEW, 'GL'), 'HLR': (VIEW, 'HLR'), 'AddView': (VIEW, 'V+'),
    'UpdateView': (VIEW, 'VU'), 'ClipCubeNew': (VIEW, 'CC+'), 'ClipCubeOn': (VIEW, 'CC1'),
    'ClipCubeOff': (STAT, 'CC0'), 'ROTATEPOSY': (VIEW, 'Y+'), 'ROTATENEGY': (VIEW, 'Y-'),
    'ROTATEPOSX': (VIEW, 'X+'), 'ROTATENEGX': (VIEW, 'X-'), 'WALKFWD': (VIEW, 'W^'),
    'WALKBACK': (VIEW, 'Wv'), 'STEPLEFT': (VIEW, 'S<'), 'STEPRIGHT': (VIEW, 'S>'),
    'STEPUP': (VIEW, 'S^'), 'STEPDOWN': (VIEW, 'Sv'), 'LOOKUP': (VIEW, 'L^'),
    'LOOKDOWN': (VIEW, 'Lv'), 'LOOKLEFT': (VIEW, 'L<'), 'LOOKRIGHT': (VIEW, 'L>'),
    # object snap
    'None': (SNAP, '0'), 'LyrSnap': (SNAP, 'LY'), 'OnScreen': (SNAP, 'SCR'), 'Nearest': (SNAP, 'NR'),
    'EndPnt': (SNAP, 'END'), 'MidPnt': (SNAP, 'MID'), 'Intsect': (SNAP, 'X'), 'CntrPnt': (SNAP, 'CEN'),
    'Quadrant': (SNAP, 'QD'), 'Tangent': (SNAP, 'TAN'), 'NoPnts': (SNAP, 'NUM'), 'Perp': (SNAP, 'PER'),
    'Virtual': (SNAP, 'VIR'), 'Offset': (SNAP, 'OFF'), 'OffsetDist': (SNAP, 'OD'),
    'SrchHatch': (SNAP, 'HAT'), 'FastSym': (SNAP, 'FS'), 'Fast3D': (SNAP, 'F3'), 'Quick': (SNAP, 'QK'),
    'SelSet': (SNAP, 'SS'), 'MissDist': (SNAP, 'MD'), 'ApertureON': (SNAP, 'AP'),
    # navigation and projection pads
    'ZoomIn': (NAV, 'Z+'), 'PanUp': (NAV, '^'), 'Identify': (NAV, 'ID'), 'PanLeft': (NAV, '<'),
    'ReCalc': (NAV, 'RC'), 'PanRight': (NAV, '>'), 'ZoomOut': (NAV, 'Z-'), 'PanDown': (NAV, 'v'),
    'ZoomArea': (NAV, 'ZA'), 'parallel': (NAV, 'PAR'), 'frontelev': (NAV, 'FR'),
    'perspective': (NAV, 'PSP'), 'leftelev': (NAV, 'LE'), 'plan': (NAV, 'PL'), 'rightelev': (NAV, 'RE'),
    'isometric': (NAV, 'ISO'), 'rearelev': (NAV, 'BK'), 'oblique': (NAV, 'OBL'),
    # rendering
    'matbylyr': (REND, 'ML'), 'matbyclr': (REND, 'MC'), 'loadmat': (REND, 'LM'),
    'editmat': (REND, 'EM'), 'rendpreflumbrix': (REND, 'RS'),
    # status and types toolbars
    'Layer_Manager': (STAT, 'LAY'), 'Linetype': (STAT, 'LT'), 'GotoView': (STAT, 'GV'),
    'LayerSearchOff': (STAT, 'LS'), 'LayerSearchOn': (SNAP, 'LS'), 'WallTypeManager': (ARCH, 'WAL'),
    'DoorTypeManager': (ARCH, 'DR'), 'WindowTypeManager': (ARCH, 'WIN'),
    # the one-letter toggles
    **{'Letter_' + c: (MSG, c) for c in 'SWOTHLUDFBK'},
    # entries of the shipped toolbar files
    'Line': (DRAW, '/'), 'Arc': (DRAW, 'ARC'), 'Circle': (DRAW, 'O'), 'Rectangle': (DRAW, 'REC'),
    'Polyline': (DRAW, 'PL'), 'Ellipse': (DRAW, 'ELL'), 'Curve': (DRAW, 'CRV'), 'Hatch': (DRAW, 'HAT'),
    'Fill': (DRAW, 'FIL'), 'Point': (DRAW, '.'), 'Move': (EDIT, 'MOV'), 'CopyEnt': (EDIT, 'CPY'),
    'Rotate': (EDIT, 'ROT'), 'Mirror': (EDIT, 'MIR'), 'Scale': (EDIT, 'SCL'), 'Erase': (EDIT, 'DEL'),
    'Trim': (EDIT, 'TRM'), 'Fillet': (EDIT, 'FLT'), 'Stretch': (EDIT, 'STR'), 'Explode': (EDIT, 'EXP'),
    'Wall': (ARCH, 'WAL'), 'Door': (ARCH, 'DR'), 'Window': (ARCH, 'WIN'), 'Slab': (ARCH, 'SLB'),
    'Roof': (ARCH, 'RF'), 'Stair': (ARCH, 'STR'), 'Symbol': (ARCH, 'SYM'), 'Text': (NOTE, 'T'),
    'ParaText': (NOTE, 'PT'), 'Dimension': (NOTE, 'DIM'), 'Leader': (NOTE, 'LDR'), 'Label': (NOTE, 'LBL'),
    'Toolbars': (STAT, 'KTB'),
    # the object viewer's tool bars
    'orbit': (NAV, 'ORB'), 'walkthrough': (NAV, 'WLK'), 'Lens_plus': (NAV, '+'), 'lens_minus': (NAV, '-'),
    'walkfwdlft': (NAV, '<^'), 'walkfwdrht': (NAV, '^>'), 'walkbcklft': (NAV, '<v'), 'walkbckrht': (NAV, 'v>'),
    'Delete': (EDIT, 'DEL'), 'Hidden': (VIEW, 'HID'), 'raytrace': (REND, 'RT'), 'aero_link': (EDIT, 'SEL'),
    'glyphrevert': (EDIT, 'REV'), 'glyphmaterial': (REND, 'TX'), 'KV_Material_Folder': (FILE, 'MF'),
    'KV_Texture_Folder': (FILE, 'TF'), 'Browse': (FILE, '...'), '_Blank': (STAT, ''),
    'SunLight': (REND, 'SUN'), 'AmbientTwo': (REND, 'A2'), 'AmbientThree': (REND, 'A3'),
    'AmbientFour': (REND, 'A4'), 'Lamps_On': (REND, 'L'), 'DayNight': (REND, 'D/N'),
}
GLYPHS['!'] = ['010', '010', '010', '000', '010']


def tile(colour, mark):
    """16x16 RGBA rows: a rounded tile with the mark in white."""
    size = 16
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y in range(1, 15):
        for x in range(1, 15):
            corner = (x in (1, 14)) and (y in (1, 14))
            if not corner:
                edge = x in (1, 14) or y in (1, 14)
                c = tuple(max(0, v - 40) for v in colour) if edge else colour
                px[y][x] = c + (255,)
    mark = mark[:3]
    if mark:
        width = 4 * len(mark) - 1
        left = (size - width) // 2
        top = 5
        for i, ch in enumerate(mark):
            rows = GLYPHS.get(ch.upper() if ch not in GLYPHS else ch, GLYPHS['?'])
            for gy, row in enumerate(rows):
                for gx, bit in enumerate(row):
                    if bit == '1':
                        px[top + gy][left + 4 * i + gx] = (255, 255, 255, 255)
    return px


def scaled(px, factor):
    out = []
    for row in px:
        wide = [p for p in row for _ in range(factor)]
        out.extend([wide] * factor)
    return out


def png_bytes(px):
    h, w = len(px), len(px[0])
    raw = b''.join(b'\x00' + b''.join(struct.pack('BBBB', *p) for p in row) for row in px)

    def chunk(kind, data):
        c = kind + data
        return struct.pack('>I', len(data)) + c + struct.pack('>I', zlib.crc32(c) & 0xffffffff)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def eye_dropper():
    """16x16 RGBA rows: a pipette lying from the lower left to the upper right,
    its rubber bulb dark, its glass tube light with a drop of colour in it."""
    size = 16
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    outline, glass, bulb, drop = (46, 52, 54, 255), (211, 215, 207, 255), (85, 87, 83, 255), (204, 0, 0, 255)
    for i in range(3, 11):  # the tube, two pixels wide, with its outline
        x, y = i, 15 - i
        for dx, dy, c in ((0, 0, glass), (1, 0, glass), (-1, 0, outline), (2, 0, outline)):
            if 0 <= x + dx < size:
                px[y][x + dx] = c
    for x, y in ((4, 11), (5, 10), (3, 12)):
        px[y][x] = drop
    px[14][1] = px[13][2] = outline  # the tip
    for y in range(1, 6):  # the bulb
        for x in range(10, 15):
            if (x - 12) ** 2 + (y - 3) ** 2 <= 5:
                px[y][x] = bulb
    return px


def resized(px, size):
    """Nearest-pixel scaling to size x size."""
    n = len(px)
    return [[px[y * n // size][x * n // size] for x in range(size)] for y in range(size)]


# Pictures of the support tree's picture folder ("Support Files/Toolbars"),
# read from there by name, with a size suffix chosen by the screen's density.
PICTURES = {'kvEyeDropper': eye_dropper}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'support', 'icons')
    pictures = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(__file__), '..', 'support', 'Support Files', 'Toolbars')
    os.makedirs(pictures, exist_ok=True)
    for name, draw in PICTURES.items():
        base = draw()
        for suffix, size in (('', 16), ('24', 24), ('32', 32), ('48', 48)):
            with open(os.path.join(pictures, name + suffix + '.png'), 'wb') as f:
                f.write(png_bytes(resized(base, size)))
    os.makedirs(out, exist_ok=True)
    for name, (colour, mark) in sorted(ICONS.items()):
        base = tile(colour, mark)
        # Resource names are compared without regard to case: stored upper-cased.
        stem = name.upper()
        for suffix, factor in (('', 1), ('32', 2), ('48', 3)):
            with open(os.path.join(out, stem + suffix + '.png'), 'wb') as f:
                f.write(png_bytes(scaled(base, factor)))


if __name__ == '__main__':
    main()
