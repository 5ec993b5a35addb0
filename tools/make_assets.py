#!/usr/bin/env python3
"""Draws Norvale's pictures and writes them into assets/.

    python3 tools/make_assets.py        # from the repository's top folder

Needs ImageMagick's `convert` and the Liberation fonts (fonts-liberation2).
Everything is drawn here from shapes and text; the icon and the pointer
files are packed by this script (32-bit images with an alpha channel), so
the output is the same on every machine with the same ImageMagick.

Writes:
    assets/Norvale.ico        the product's icon: 32, 48, 128 and 256 px
    assets/HAND-M.CUR         the hand pointer, 32 x 32, hot spot on the fingertip
    assets/Splash/Norvale.png the splash picture, 480 x 280
    assets/Splash/Norvale@2x.png  the same at 960 x 560, for screens of two
                              device pixels per pixel
The skin, assets/x/o.cjs, is a style sheet kept by hand.
"""

import os
import struct
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
FONT_BOLD = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
FONT_REGULAR = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"

TEAL_DARK = "#12475c"
TEAL = "#1f6f8b"
AMBER = "#f2a531"
AMBER_DARK = "#c97d12"


def convert(*args):
    subprocess.run([CONVERT, *args], check=True)


def rgba_pixels(png, size):
    """The picture's pixels as rows of (r, g, b, a), top row first."""
    raw = subprocess.run([CONVERT, png, "-depth", "8", "rgba:-"], check=True,
                         stdout=subprocess.PIPE).stdout
    assert len(raw) == size * size * 4, (png, len(raw))
    return [[tuple(raw[(y * size + x) * 4:(y * size + x) * 4 + 4]) for x in range(size)]
            for y in range(size)]


def dib(pixels):
    """A 32-bit icon image: header, colour rows bottom-up (BGRA), AND mask."""
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def icon_file(images, kind, hotspot=(0, 0)):
    """An .ico (kind 1) or .cur (kind 2) holding the given square images."""
    count = len(images)
    out = struct.pack("<HHH", 0, kind, count)
    offset = 6 + 16 * count
    blobs = []
    for pixels in images:
        size = len(pixels)
        blob = dib(pixels)
        side = 0 if size >= 256 else size
        if kind == 1:
            planes, bits = 1, 32
        else:
            planes, bits = hotspot
        out += struct.pack("<BBBBHHII", side, side, 0, 0, planes, bits, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return out + b"".join(blobs)


def draw_icon(path, size):
    """The icon at one size: lines of text over a funnel, on a teal tile."""
    s = 1024 / 256  # drawn at 1024 px, on a 256-unit grid, then reduced
    u = lambda v: f"{v * s:.1f}"
    lines = "".join(
        f"roundrectangle {u(40)},{u(y)} {u(40 + w)},{u(y + 14)} {u(7)},{u(7)} "
        for y, w in ((52, 150), (82, 112), (112, 136)))
    funnel = (f"polygon {u(104)},{u(140)} {u(208)},{u(140)} {u(170)},{u(182)} "
              f"{u(170)},{u(212)} {u(142)},{u(226)} {u(142)},{u(182)}")
    convert("-size", "1024x1024", "xc:none",
            "-fill", TEAL_DARK, "-draw", f"roundrectangle {u(8)},{u(8)} {u(247)},{u(247)} {u(44)},{u(44)}",
            "-fill", TEAL, "-draw", f"roundrectangle {u(16)},{u(16)} {u(239)},{u(239)} {u(38)},{u(38)}",
            "-fill", "white", "-draw", lines,
            "-fill", AMBER_DARK, "-stroke", AMBER_DARK, "-strokewidth", u(10), "-draw", funnel,
            "-fill", AMBER, "-stroke", "none", "-draw", funnel,
            "-filter", "Lanczos", "-resize", f"{size}x{size}", f"PNG32:{path}")


def draw_hand(path):
    """A pointing hand, 32 x 32, drawn at 8 times that and reduced."""
    k = 8
    p = lambda v: f"{v * k:.1f}"
    shapes = " ".join([
        f"roundrectangle {p(9)},{p(1)} {p(15)},{p(20)} {p(3)},{p(3)}",    # index finger
        f"roundrectangle {p(15)},{p(9)} {p(20)},{p(20)} {p(2.5)},{p(2.5)}",  # middle finger
        f"roundrectangle {p(20)},{p(10.5)} {p(25)},{p(21)} {p(2.5)},{p(2.5)}",  # ring finger
        f"roundrectangle {p(25)},{p(12.5)} {p(29.5)},{p(22)} {p(2.2)},{p(2.2)}",  # little finger
        f"roundrectangle {p(9)},{p(15)} {p(29.5)},{p(30)} {p(4)},{p(4)}",   # palm
    ])
    thumb = f"stroke-linecap round line {p(4.5)},{p(16.5)} {p(10)},{p(23)}"
    creases = " ".join(f"line {p(x)},{p(y0)} {p(x)},{p(y1)}"
                       for x, y0, y1 in ((15, 10.5, 17), (20, 12, 18), (25, 13.5, 19)))
    convert("-size", f"{32 * k}x{32 * k}", "xc:none",
            "-fill", "black", "-stroke", "black", "-strokewidth", p(2), "-draw", shapes,
            "-strokewidth", p(7), "-draw", thumb,
            "-stroke", "none", "-fill", "white", "-draw", shapes,
            "-stroke", "white", "-strokewidth", p(5), "-draw", thumb,
            "-stroke", "black", "-strokewidth", p(1), "-draw", creases,
            "-filter", "Box", "-resize", "32x32", f"PNG32:{path}")


def draw_splash(path, scale=1):
    """The splash picture: the name over a band of filtered text lines,
    drawn at `scale` times its 480 x 280 (2 for screens of two device
    pixels per pixel)."""
    def k(v):
        return str(v * scale)
    def pt(*xy):
        return ",".join(k(v) for v in xy)
    width, height = 480 * scale, 280 * scale
    rows = []
    for i, (w, keep) in enumerate(((300, False), (340, True), (250, False), (320, True),
                                   (280, False), (330, False), (240, True))):
        y = 150 + i * 14
        colour = AMBER if keep else "#d5e3ea"
        rows.append(f"fill {colour} roundrectangle {pt(40, y)} {pt(40 + w, y + 7)} {pt(3, 3)}")
    wedge = "polygon " + " ".join(pt(*xy) for xy in ((392, 150), (452, 150), (430, 176),
                                                     (430, 204), (414, 212), (414, 176)))
    convert("-size", f"{width}x{height}", "xc:white",
            "-fill", TEAL_DARK, "-draw", f"rectangle 0,0 {pt(480, 118)}",
            "-fill", TEAL, "-draw", f"rectangle {pt(0, 112)} {pt(480, 118)}",
            "-font", FONT_BOLD, "-pointsize", k(54), "-fill", "white",
            "-annotate", f"+{k(40)}+{k(76)}", "Norvale",
            "-font", FONT_REGULAR, "-pointsize", k(15), "-fill", "#cfe6ee",
            "-annotate", f"+{k(42)}+{k(102)}", "Keeps the lines you are looking for.",
            "-draw", " ".join(rows),
            "-fill", AMBER_DARK, "-stroke", AMBER_DARK, "-strokewidth", k(4), "-draw", wedge,
            "-fill", AMBER, "-stroke", "none", "-draw", wedge,
            "-font", FONT_REGULAR, "-pointsize", k(11), "-fill", "#7a8c94",
            "-annotate", f"+{k(336)}+{k(266)}", "Kestrum  \u00b7  text line filter",
            "-strip", "-define", "png:exclude-chunks=date,time", f"PNG24:{path}")


def main():
    os.makedirs(os.path.join(ASSETS, "Splash"), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        sizes = (32, 48, 128, 256)
        images = []
        for size in sizes:
            png = os.path.join(tmp, f"icon{size}.png")
            draw_icon(png, size)
            images.append(rgba_pixels(png, size))
        with open(os.path.join(ASSETS, "Norvale.ico"), "wb") as f:
            f.write(icon_file(images, kind=1))

        hand = os.path.join(tmp, "hand.png")
        draw_hand(hand)
        with open(os.path.join(ASSETS, "HAND-M.CUR"), "wb") as f:
            f.write(icon_file([rgba_pixels(hand, 32)], kind=2, hotspot=(12, 1)))

    draw_splash(os.path.join(ASSETS, "Splash", "Norvale.png"))
    draw_splash(os.path.join(ASSETS, "Splash", "Norvale@2x.png"), scale=2)


if __name__ == "__main__":
    main()
