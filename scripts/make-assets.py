#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Draws the program's own pictures: the hand cursor, the splash picture and
the program icon. Run it again after changing a drawing; its output is kept
in assets/ so a build needs no Python.

    /usr/bin/python3 scripts/make-assets.py
"""
import io
import os
import struct

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")
FONT_BOLD = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"
FONT_REGULAR = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"

TEAL = (22, 110, 122)
TEAL_DARK = (12, 64, 74)
AMBER = (242, 176, 53)
PAPER = (250, 250, 246)

# The hand, drawn on a 32 x 32 grid: '#' outline, '.' fill. The tip of the
# index finger is the hot spot.
HAND = [
    "     ##                         ",
    "    #..#                        ",
    "    #..#                        ",
    "    #..#                        ",
    "    #..#                        ",
    "    #..###                      ",
    "    #..#..###                   ",
    "    #..#..#..##                 ",
    " ## #..#..#..#.#                ",
    "#..##..#..#..#..#               ",
    "#...#........#..#               ",
    " #..#...........#               ",
    "  #.#...........#               ",
    "  #.............#               ",
    "   #............#               ",
    "   #...........#                ",
    "    #..........#                ",
    "    #.........#                 ",
    "     #........#                 ",
    "     #........#                 ",
    "     ##########                 ",
]
HAND_HOT_SPOT = (5, 0)


def hand_image():
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    for y, row in enumerate(HAND):
        for x, ch in enumerate(row):
            if ch == "#":
                img.putpixel((x, y), (0, 0, 0, 255))
            elif ch == ".":
                img.putpixel((x, y), (255, 255, 255, 255))
    return img


def cursor_file(img, hot_spot):
    """A Windows .CUR file holding one 32-bit image with its AND mask."""
    width, height = img.size
    xor = bytearray()
    for y in reversed(range(height)):  # DIB rows run bottom-up
        for x in range(width):
            r, g, b, a = img.getpixel((x, y))
            xor += bytes((b, g, r, a))
    mask_stride = ((width + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(height)):
        row = bytearray(mask_stride)
        for x in range(width):
            if img.getpixel((x, y))[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    # The header's height covers the colour image and the mask together.
    dib = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                      len(xor) + len(mask), 0, 0, 0, 0) + xor + mask
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", width, height, 0, 0, hot_spot[0],
                        hot_spot[1], len(dib), 6 + 16)
    return header + entry + dib


def draw_mark(draw, box, line):
    """The program's mark: a sheet whose lower right part is cut away."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    cols, rows = 4, 5
    cw, rh = w / cols, h / rows
    for r in range(rows):
        for c in range(cols):
            if c >= 2 and r >= 2:
                continue  # the trimmed block
            cx, cy = x0 + c * cw, y0 + r * rh
            fill = AMBER if (r == 0 or c == 0) else PAPER
            draw.rectangle([cx, cy, cx + cw, cy + rh], fill=fill,
                           outline=TEAL_DARK, width=line)


def icon_image(size=256):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    pad = size // 16
    draw.rounded_rectangle([pad, pad, size - pad, size - pad], radius=size // 6,
                           fill=TEAL)
    inner = size // 5
    draw_mark(draw, (inner, inner, size - inner, size - inner), max(2, size // 64))
    return img


def vertical_gradient(size, top, bottom):
    w, h = size
    img = Image.new("RGB", size)
    draw = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        draw.line([(0, y), (w, y)], fill=colour)
    return img


SPLASH_PLAIN_TOP = 276  # the white strip at the splash picture's bottom


def splash_image():
    img = vertical_gradient((400, 300), TEAL, TEAL_DARK)
    draw = ImageDraw.Draw(img)
    draw_mark(draw, (40, 70, 140, 195), 2)
    title = ImageFont.truetype(FONT_BOLD, 40)
    text = ImageFont.truetype(FONT_REGULAR, 16)
    draw.text((165, 95), "Tessaline", font=title, fill=PAPER)
    draw.text((167, 145), "Smaller workbooks,", font=text, fill=AMBER)
    draw.text((167, 167), "the same content.", font=text, fill=AMBER)
    draw.line([(40, 235), (360, 235)], fill=(80, 150, 160), width=1)
    small = ImageFont.truetype(FONT_REGULAR, 12)
    draw.text((40, 248), "Trims the empty rows and columns every worksheet carries.",
              font=small, fill=(200, 225, 228))
    # The splash puts its white check box over the picture's lowest pixels
    # (its band starts 95 twips above the picture's bottom edge at any
    # resolution): the picture ends in plain white, so box and band read as
    # one strip instead of cutting a white notch into the gradient.
    draw.rectangle([0, SPLASH_PLAIN_TOP, 400, 300], fill=(255, 255, 255))
    return img


def save(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def png_bytes(img):
    out = io.BytesIO()
    img.save(out, format="PNG", optimize=True)
    return out.getvalue()


def main():
    save(os.path.join(ASSETS, "HAND-M.CUR"), cursor_file(hand_image(), HAND_HOT_SPOT))
    save(os.path.join(ASSETS, "Splash", "tessaline-splash.png"), png_bytes(splash_image()))
    save(os.path.join(ASSETS, "tessaline.png"), png_bytes(icon_image(256)))
    save(os.path.join(ASSETS, "icons", "tessaline-48.png"), png_bytes(icon_image(48)))


if __name__ == "__main__":
    main()
