#!/usr/bin/python3
"""Draws every icon and bitmap of VantroHX.exe.

    /usr/bin/python3 tools/pictures/make_pictures.py [--preview DIR]

Writes resources/icons/*.ico (16, 32 and 64 pixel images, 32 bits with
alpha and an AND mask) and resources/bitmaps/*.bmp; with --preview also a PNG
of every picture (icons at all sizes, on the list's grey and on white) for
looking at. The output depends only on this script and the DejaVu fonts, so
running it again gives the same files.

One style throughout: flat rounded tiles in a small palette, white glyphs,
a one-pixel darker rim so that each tile stands out on the grey lists and on
white; the window pictures are plates of the same dark navy with the
program's mark (a puzzle piece, the plug-in) and its name.
"""

import argparse
import math
import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ICONS = os.path.join(ROOT, "resources", "icons")
BITMAPS = os.path.join(ROOT, "resources", "bitmaps")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"

SS = 8  # supersampling of shapes

# ---- Palette -----------------------------------------------------------------

NAVY = (27, 38, 64)
NAVY_LIGHT = (44, 60, 96)
TEAL = (14, 159, 142)
TEAL_LIGHT = (120, 220, 205)
WHITE = (255, 255, 255)
INK = (40, 46, 58)
GREY = (192, 192, 192)

HOSTS = {
    "vantrohx": TEAL,
    "photoshop": (45, 111, 214),
    "aftereffects": (122, 79, 214),
    "illustrator": (232, 132, 42),
    "premiere4": (196, 64, 160),
    "premiere5": (150, 44, 158),
    "quicktime": (27, 163, 198),
    "vfw": (62, 155, 58),
}

GREEN = (46, 160, 67)
RED = (214, 58, 58)
BLUE = (45, 111, 214)
BOX_GREY = (120, 126, 138)


def darker(c, f=0.72):
    return tuple(int(v * f) for v in c)


def font(size, bold=True):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size)


# ---- Drawing in units ----------------------------------------------------------


class Canvas:
    """An RGBA drawing of `px` pixels square, addressed in `units` (floats),
    drawn SS times larger and reduced by area averaging."""

    def __init__(self, px, units, mode="RGBA", bg=(0, 0, 0, 0), height_px=None, height_units=None):
        self.px = px
        self.small = px <= 16  # the 16 pixel image: fewer, bolder details
        self.hpx = height_px or px
        self.k = px * SS / units
        self.img = Image.new(mode, (px * SS, self.hpx * SS), bg)
        self.d = ImageDraw.Draw(self.img)

    def _p(self, v):
        return v * self.k

    def box(self, x0, y0, x1, y1):
        return [self._p(x0), self._p(y0), self._p(x1) - 1, self._p(y1) - 1]

    def rrect(self, x0, y0, x1, y1, r, fill, outline=None, width=0):
        self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=self._p(r), fill=fill,
                                 outline=outline, width=int(round(self._p(width))) if width else 0)

    def rect(self, x0, y0, x1, y1, fill):
        self.d.rectangle(self.box(x0, y0, x1, y1), fill=fill)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=0):
        self.d.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                       width=int(round(self._p(width))) if width else 1)

    def circle(self, cx, cy, r, fill=None, outline=None, width=0):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, fill, outline, width)

    def poly(self, pts, fill):
        self.d.polygon([(self._p(x), self._p(y)) for x, y in pts], fill=fill)

    def line(self, pts, fill, width, round_caps=True):
        w = self._p(width)
        p = [(self._p(x), self._p(y)) for x, y in pts]
        self.d.line(p, fill=fill, width=int(round(w)), joint="curve")
        if round_caps:
            for x, y in (p[0], p[-1]):
                self.d.ellipse([x - w / 2, y - w / 2, x + w / 2, y + w / 2], fill=fill)

    def arc(self, x0, y0, x1, y1, start, end, fill, width):
        self.d.arc(self.box(x0, y0, x1, y1), start, end, fill=fill, width=int(round(self._p(width))))

    def result(self):
        return self.img.resize((self.px, self.hpx), Image.BOX)


# ---- Glyphs ---------------------------------------------------------------------
# Each draws on a Canvas in a 32-unit square (tiles) or a 16-unit square (tree).


def tile(c, colour):
    """The common tile: rounded square with a darker rim."""
    c.rrect(1.5, 1.5, 30.5, 30.5, 6.5, fill=darker(colour, 0.62))
    c.rrect(2.5, 2.5, 29.5, 29.5, 5.5, fill=colour)


def puzzle(c, x, y, s, fill, hole):
    """A puzzle piece (the plug-in) in the square (x, y, s): knobs at the top
    and the right, sockets at the left and the bottom."""
    u = s / 20.0
    b0, b1 = x + 2.5 * u, x + 15.5 * u  # body left, right
    t0, t1 = y + 4.5 * u, y + 17.5 * u  # body top, bottom
    mx, my = (b0 + b1) / 2, (t0 + t1) / 2
    c.rrect(b0, t0, b1, t1, 1.4 * u, fill=fill)
    r = 2.4 * u
    c.rect(mx - 1.3 * u, t0 - 1.6 * u, mx + 1.3 * u, t0 + 0.5 * u, fill=fill)  # necks
    c.rect(b1 - 0.5 * u, my - 1.3 * u, b1 + 1.6 * u, my + 1.3 * u, fill=fill)
    c.circle(mx, t0 - 2.2 * u, r, fill=fill)  # top knob
    c.circle(b1 + 2.2 * u, my, r, fill=fill)  # right knob
    c.circle(b0 + 0.6 * u, my, r * 0.9, fill=hole)  # left socket
    c.circle(mx, t1 - 0.6 * u, r * 0.9, fill=hole)  # bottom socket


def glyph_vantrohx(c):
    col = HOSTS["vantrohx"]
    tile(c, col)
    puzzle(c, 5.6, 6.2, 21, WHITE, col)


def glyph_photoshop(c):
    col = HOSTS["photoshop"]
    tile(c, col)
    # A picture: frame, sun, two hills.
    c.rrect(6, 8, 26, 24, 1.5, fill=WHITE)
    c.rect(8, 10, 24, 22, fill=col)
    c.circle(19.5, 13.5, 2.1, fill=WHITE)
    c.poly([(8, 22), (13, 14.5), (17.5, 20), (20, 17.5), (24, 22)], fill=WHITE)


def glyph_aftereffects(c):
    col = HOSTS["aftereffects"]
    tile(c, col)
    # A star in motion: the star and three speed lines behind it.
    cx, cy, ro, ri = 19, 15.5, 7.2, 3.0
    if c.small:
        cx, cy, ro, ri = 16, 16.5, 10.5, 4.4
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = ro if i % 2 == 0 else ri
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    c.poly(pts, fill=WHITE)
    if c.small:
        return
    for k, (y, x0) in enumerate(((12.5, 5.5), (16.5, 4.5), (20.5, 6.5))):
        c.line([(x0, y + 3), (x0 + 5 - k, y + 3)], WHITE, 2)


def glyph_illustrator(c):
    col = HOSTS["illustrator"]
    tile(c, col)
    # A pen nib pointing down, with its slit and hole.
    if c.small:
        c.poly([(16, 28), (7.5, 15), (10.5, 5), (21.5, 5), (24.5, 15)], fill=WHITE)
        c.line([(16, 27), (16, 15)], col, 2.2, round_caps=False)
        c.circle(16, 14, 2.8, fill=col)
        return
    c.poly([(16, 26), (9.5, 15.5), (12, 8), (20, 8), (22.5, 15.5)], fill=WHITE)
    c.rect(11.5, 5.5, 20.5, 8.5, fill=WHITE)
    c.line([(16, 25), (16, 16.5)], col, 1.4, round_caps=False)
    c.circle(16, 15, 1.9, fill=col)


def film(c, col):
    """A film frame with perforated edges and a play triangle."""
    if c.small:
        c.rrect(4.5, 7, 27.5, 25, 2, fill=WHITE)
        for x in (7, 14.5, 22):
            c.rect(x, 8.6, x + 3, 11, fill=col)
            c.rect(x, 21, x + 3, 23.4, fill=col)
        c.poly([(12, 12.2), (12, 19.8), (20.5, 16)], fill=col)
        return
    c.rrect(5, 8, 27, 24, 1.5, fill=WHITE)
    for x in (7.2, 11.2, 15.2, 19.2, 23.2):
        c.rect(x, 9.3, x + 1.8, 11, fill=col)
        c.rect(x, 21, x + 1.8, 22.7, fill=col)
    c.poly([(13.5, 12.5), (13.5, 19.5), (19.5, 16)], fill=col)


def badge(c, text, col):
    c.circle(25, 25, 5.2, fill=darker(col, 0.55))
    c.circle(25, 25, 4.2, fill=WHITE)
    c.text_badge = (text, col)


def glyph_premiere(c, key, digit):
    col = HOSTS[key]
    tile(c, col)
    film(c, col)
    if not c.small:
        badge(c, digit, col)


def glyph_photoshop_filters(c):
    col = HOSTS["photoshop"]
    tile(c, col)
    # A twirl: a spiral of a thick white stroke.
    pts = []
    turns, width = (1.35, 3.6) if c.small else (2.1, 2.3)
    for i in range(120):
        t = i / 119.0
        a = t * turns * 2 * math.pi
        r = 1.2 + 9.0 * t
        pts.append((16 + r * math.cos(a), 16 + r * math.sin(a)))
    c.line(pts, WHITE, width)


def glyph_quicktime(c):
    col = HOSTS["quicktime"]
    tile(c, col)
    # A stopwatch with a play triangle.
    c.rect(14, 4.5, 18, 7.5, fill=WHITE)
    c.line([(23.5, 8.5), (25, 7)], WHITE, 2)
    c.circle(16, 17.5, 9.2, fill=WHITE)
    c.circle(16, 17.5, 7.2, fill=col)
    c.poly([(14, 13.6), (14, 21.4), (20.4, 17.5)], fill=WHITE)


def glyph_vfw(c):
    col = HOSTS["vfw"]
    tile(c, col)
    # A video camera: body and lens hood.
    c.rrect(5, 11, 20, 22.5, 2, fill=WHITE)
    c.poly([(20.5, 15), (27, 11), (27, 22.5), (20.5, 18.5)], fill=WHITE)
    c.circle(9, 14, 1.4, fill=col)


# Tree glyphs, in a 16-unit square.


def tree_box(c, fill, rim):
    c.rrect(1.5, 1.5, 14.5, 14.5, 2.2, fill=rim)
    c.rrect(2.5, 2.5, 13.5, 13.5, 1.4, fill=fill)


def check_mark(c, col, w=2.2):
    c.line([(4.6, 8.3), (7, 10.8), (11.6, 5.2)], col, w)


def glyph_tree_checked(c):
    tree_box(c, WHITE, BOX_GREY)
    check_mark(c, GREEN)


def glyph_tree_unchecked(c):
    tree_box(c, WHITE, BOX_GREY)


def glyph_tree_all(c):
    tree_box(c, GREEN, darker(GREEN, 0.7))
    check_mark(c, WHITE)


def glyph_tree_none(c):
    tree_box(c, (226, 228, 232), BOX_GREY)
    c.line([(5.3, 5.3), (10.7, 10.7)], RED, 2.1)
    c.line([(10.7, 5.3), (5.3, 10.7)], RED, 2.1)


def glyph_tree_expanded(c):
    c.poly([(3, 5.5), (13, 5.5), (8, 11.5)], fill=INK)


def glyph_tree_collapsed(c):
    c.poly([(5.5, 3), (11.5, 8), (5.5, 13)], fill=INK)


def glyph_baseset_enabled(c):
    c.circle(8, 8, 6.6, fill=darker(GREEN, 0.7))
    c.circle(8, 8, 5.7, fill=GREEN)
    c.line([(8, 4.8), (8, 11.2)], WHITE, 2)
    c.line([(4.8, 8), (11.2, 8)], WHITE, 2)


def glyph_baseset_disabled(c):
    c.circle(8, 8, 6.6, fill=darker(RED, 0.7))
    c.circle(8, 8, 5.7, fill=RED)
    c.line([(4.8, 8), (11.2, 8)], WHITE, 2)


def glyph_baseset_unused(c):
    c.circle(8, 8, 6.6, fill=BOX_GREY)
    c.circle(8, 8, 5.4, fill=WHITE)


# ---- Icons ------------------------------------------------------------------------


def draw_badge_text(img, c):
    """Badge digits are drawn at the final size, hinted, for sharpness."""
    if not getattr(c, "text_badge", None):
        return img
    text, col = c.text_badge
    px = img.size[0]
    if px < 32:
        return img  # at 16 pixels the badge is a dot
    d = ImageDraw.Draw(img)
    f = font(int(px * 0.25))
    cx, cy = px * 25 / 32, px * 25 / 32
    d.text((cx, cy + px / 64), text, font=f, fill=darker(col, 0.8) + (255,), anchor="mm")
    return img


def render_tile_icon(fn, px):
    c = Canvas(px, 32)
    fn(c)
    return draw_badge_text(c.result(), c)


def render_tree_icon(fn, px):
    # 16 pixels: the glyph fills the image; 32 and 64: it fills the top left
    # quarter, so that the tree's rows stay one text line high.
    c = Canvas(px, 16 if px == 16 else 32)
    fn(c)
    return c.result()


def write_ico(path, images):
    """An .ico with 32-bit images (alpha) and AND masks (1 where alpha is 0)."""
    n = len(images)
    header = struct.pack("<HHH", 0, 1, n)
    entries = b""
    blobs = b""
    offset = 6 + 16 * n
    for img in images:
        w, h = img.size
        px = img.load()
        xor = bytearray()
        mask = bytearray()
        row_bytes = ((w + 31) // 32) * 4
        for y in range(h - 1, -1, -1):
            bits = bytearray(row_bytes)
            for x in range(w):
                r, g, b, a = px[x, y]
                if a == 0:
                    r = g = b = 0
                    bits[x // 8] |= 0x80 >> (x % 8)
                xor += bytes((b, g, r, a))
            mask += bits
        bih = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        blob = bih + bytes(xor) + bytes(mask)
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        blobs += blob
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(header + entries + blobs)


TILE_ICONS = {
    "vantrohx": glyph_vantrohx,
    "host_aftereffects": glyph_aftereffects,
    "host_illustrator": glyph_illustrator,
    "host_photoshop": glyph_photoshop,
    "set_photoshop_filters": glyph_photoshop_filters,
    "host_premiere4": lambda c: glyph_premiere(c, "premiere4", "4"),
    "host_premiere5": lambda c: glyph_premiere(c, "premiere5", "5"),
    "set_quicktime": glyph_quicktime,
    "set_video_for_windows": glyph_vfw,
}

TREE_ICONS = {
    "tree_checked": glyph_tree_checked,
    "tree_all_of_category": glyph_tree_all,
    "tree_expanded": glyph_tree_expanded,
    "tree_collapsed": glyph_tree_collapsed,
    "tree_unchecked": glyph_tree_unchecked,
    "tree_none_of_category": glyph_tree_none,
    "baseset_enabled": glyph_baseset_enabled,
    "baseset_disabled": glyph_baseset_disabled,
    "baseset_unused": glyph_baseset_unused,
}

SIZES = (16, 32, 64)


def make_icons():
    out = {}
    for name, fn in TILE_ICONS.items():
        out[name] = [render_tile_icon(fn, s) for s in SIZES]
    for name, fn in TREE_ICONS.items():
        out[name] = [render_tree_icon(fn, s) for s in SIZES]
    return out


# ---- Bitmaps ------------------------------------------------------------------------


def mark(size):
    """The program's mark as an RGBA picture of `size` pixels."""
    c = Canvas(size, 32)
    glyph_vantrohx(c)
    return c.result()


def plate(w, h, colour=NAVY):
    return Image.new("RGB", (w, h), colour)


def paste_rgba(dst, src, xy):
    dst.paste(src, xy, src)


def host_squares(img, x, y, size, gap, vertical=False):
    """A row (or column) of small tiles in the host colours."""
    keys = ["photoshop", "premiere5", "aftereffects", "illustrator"]
    for i, k in enumerate(keys):
        c = Canvas(size, 16)
        c.rrect(0.5, 0.5, 15.5, 15.5, 3.5, fill=HOSTS[k])
        t = c.result()
        pos = (x, y + i * (size + gap)) if vertical else (x + i * (size + gap), y)
        paste_rgba(img, t, pos)


def text(img, xy, s, size, fill, bold=True, anchor="la"):
    ImageDraw.Draw(img).text(xy, s, font=font(size, bold), fill=fill, anchor=anchor)


def title_plate(w, h, title, subtitle, squares=True):
    """The plates of the main window, the base sets and the set properties:
    navy, the mark on the left, a title and a line under it."""
    img = plate(w, h)
    m = h - 6
    paste_rgba(img, mark(m), (3, 3))
    x = m + 9
    tsize = max(12, int(h * 0.48))
    text(img, (x, h * 0.06), title, tsize, WHITE)
    text(img, (x + 1, h * 0.62), subtitle, max(9, int(h * 0.26)), TEAL_LIGHT, bold=False)
    if squares:
        s = max(6, h // 5)
        host_squares(img, w - 4 * (s + 3) - 4, h - s - 5, s, 3)
    return img


def bitmap_disable_item():
    """32 x 32 checkerboard: grey RGB(192,192,192) and green RGB(0,255,0),
    green at the top right (x = 31, y = 0)."""
    img = Image.new("RGB", (32, 32))
    px = img.load()
    for y in range(32):
        for x in range(32):
            px[x, y] = (0, 255, 0) if (x + y) % 2 == 1 else GREY
    return img


def bitmap_logo():
    # Main window, 115 x 20 dialog units shown at real size.
    img = plate(172, 32)
    paste_rgba(img, mark(26), (3, 3))
    text(img, (35, 1), "Vantro HX", 17, WHITE)
    text(img, (36, 20), "plug-in sets", 9, TEAL_LIGHT, bold=False)
    s = 6
    host_squares(img, 172 - 4 * (s + 2) - 2, 22, s, 2)
    return img


def bitmap_base_sets():
    return title_plate(271, 32, "Base Sets", "the building blocks of your sets")


def bitmap_banner():
    return title_plate(366, 39, "Set Properties", "the set's name, its icon and the plug-ins it enables")


def bitmap_splash():
    # 83 x 107, seen through an oval window.
    w, h = 83, 107
    c = Canvas(w, w, mode="RGB", bg=NAVY_LIGHT, height_px=h)
    c.ellipse(1, 1, w - 1, h - 1, fill=NAVY)
    img = c.result()
    paste_rgba(img, mark(44), ((w - 44) // 2, 17))
    text(img, (w / 2, 68), "Vantro", 14, WHITE, anchor="ma")
    text(img, (w / 2, 84), "HX", 11, TEAL_LIGHT, anchor="ma")
    return img


def bitmap_logo_dialog():
    # 376 x 363: the companion window. Mostly it lies behind the main window,
    # which leaves a strip along its right and bottom edges in view: the host
    # colours run down the right strip, the name along the bottom strip, and
    # the mark sits in the corner. Dragged free, it shows the large mark
    # thinking (the bubble rises from its top right).
    w, h = 376, 363
    c = Canvas(w, w, mode="RGB", bg=NAVY, height_px=h)
    # A faint grid of puzzle outlines on the open area.
    for gy in range(0, 9):
        for gx in range(0, 9):
            puzzle(c, gx * 42 - 6, gy * 42 - 8, 34, (31, 43, 71), NAVY)
    c.rect(338, 0, 376, 363, fill=NAVY_LIGHT)
    c.rect(0, 325, 376, 363, fill=NAVY_LIGHT)
    img = c.result()
    paste_rgba(img, mark(150), (76, 70))
    text(img, (151, 232), "Vantro HX", 30, WHITE, anchor="ma")
    text(img, (151, 270), "Your plug-ins, in sets.", 14, TEAL_LIGHT, bold=False, anchor="ma")
    text(img, (151, 290), "One double-click to switch.", 14, TEAL_LIGHT, bold=False, anchor="ma")
    host_squares(img, 346, 20, 22, 10, vertical=True)
    text(img, (330, 344), "Vantro HX  ·  plug-in sets", 15, WHITE, anchor="rm")
    paste_rgba(img, mark(30), (342, 329))
    return img


def bitmap_bubble():
    # 343 x 212, 256 colours. The window shows only the union of the oval
    # (0,0)-(344,156) and the circles (110,163)-(146,199) and (84,191)-(107,213).
    w, h = 343, 212
    c = Canvas(w, w, mode="RGB", bg=WHITE, height_px=h)
    rim = (70, 84, 110)
    c.ellipse(0, 0, 344, 156, fill=rim)
    c.ellipse(3, 3, 341, 153, fill=WHITE)
    c.ellipse(110, 163, 146, 199, fill=rim)
    c.ellipse(113, 166, 143, 196, fill=WHITE)
    c.ellipse(84, 191, 107, 213, fill=rim)
    c.ellipse(87, 194, 104, 210, fill=WHITE)
    img = c.result()
    text(img, (172, 34), "Which plug-ins today?", 19, NAVY, anchor="ma")
    text(img, (172, 70), "Double-click a set to switch to it", 13, INK, bold=False, anchor="ma")
    text(img, (172, 90), "and start the host; drop files on it", 13, INK, bold=False, anchor="ma")
    text(img, (172, 110), "to open them with that set.", 13, INK, bold=False, anchor="ma")
    return img.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)


BITMAPS_ALL = {
    "disable_item": bitmap_disable_item,
    "logo_dialog": bitmap_logo_dialog,
    "bubble": bitmap_bubble,
    "splash": bitmap_splash,
    "banner": bitmap_banner,
    "logo": bitmap_logo,
    "base_sets": bitmap_base_sets,
}


# ---- Main -------------------------------------------------------------------------


def preview_icon(images):
    """All sizes side by side on the list's grey and on white, and the 32
    pixel image doubled as the sets list shows it."""
    w = sum(i.size[0] for i in images) + 64 + 8 * 5
    out = Image.new("RGB", (w, 2 * 72), GREY)
    ImageDraw.Draw(out).rectangle([0, 72, w, 144], fill=WHITE)
    for row in range(2):
        x = 8
        for img in images + [images[1].resize((64, 64), Image.NEAREST)]:
            out.paste(img, (x, row * 72 + 4), img)
            x += img.size[0] + 8
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--preview", help="also write PNG previews into this folder")
    args = ap.parse_args()
    os.makedirs(ICONS, exist_ok=True)
    os.makedirs(BITMAPS, exist_ok=True)
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
    for name, images in make_icons().items():
        write_ico(os.path.join(ICONS, name + ".ico"), images)
        if args.preview:
            preview_icon(images).save(os.path.join(args.preview, name + ".png"))
    for name, fn in BITMAPS_ALL.items():
        img = fn()
        img.save(os.path.join(BITMAPS, name + ".bmp"))
        if args.preview:
            img.convert("RGB").save(os.path.join(args.preview, name + ".png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
