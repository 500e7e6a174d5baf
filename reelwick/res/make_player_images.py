#!/usr/bin/env python3
"""Draws the backup player's images, which the build compiles into the player.

icon128.png    the program's icon, 32 x 32
bitmap129.bmp  the tool bar's 15 icons of 16 x 16 on magenta (their mask colour), in button order:
               first, play backward, step backward, pause, step forward, play forward, last, one, four,
               nine and sixteen screens, previous and next page, timeline, full screen
png134.png     the previous-month button: 4 frames of 14 x 21 (normal, hover, pressed, disabled)
png135.png     the next-month button, alike
png136.png     the camera rows' fill, a 1 x 8 green gradient
png137.png     the summary strip's fill, a 1 x 8 purple gradient
png138.png     the overlaps' fill, a 1 x 8 amber gradient

Run from anywhere; the files are written next to this script.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "resources", "tools"))
from make_lnf_images import strip, write_bmp, write_png  # noqa: E402

MAGENTA = (255, 0, 255)
INK = (40, 44, 52)
BLUE = (40, 110, 200)
WHITE = (250, 250, 250)


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def fill(image, left, top, right, bottom, colour):
    for y in range(max(top, 0), min(bottom, len(image))):
        for x in range(max(left, 0), min(right, len(image[0]))):
            image[y][x] = colour


def triangle(image, left, top, width, height, pointing, colour):
    """A triangle in the box, its tip towards pointing (-1 left, 1 right)."""
    middle = top + height // 2
    for x in range(width):
        span = (height * (width - x)) // (2 * width) if pointing > 0 else (height * (x + 1)) // (2 * width)
        fill(image, left + x, middle - span, left + x + 1, middle + span + (height % 2), colour)


def transport(parts):
    image = canvas(16, 16, MAGENTA)
    for kind, x in parts:
        if kind == "bar":
            fill(image, x, 3, x + 2, 13, INK)
        elif kind in ("left", "right"):
            triangle(image, x, 3, 6, 10, -1 if kind == "left" else 1, INK)
    return image


def pause():
    """Two bars, not the stop square."""
    image = canvas(16, 16, MAGENTA)
    fill(image, 4, 3, 7, 13, INK)
    fill(image, 9, 3, 12, 13, INK)
    return image


def screens(n):
    image = canvas(16, 16, MAGENTA)
    fill(image, 1, 1, 15, 15, INK)
    cell = 14 // n
    for row in range(n):
        for column in range(n):
            left = 1 + column * cell + 1
            top = 1 + row * cell + 1
            fill(image, left, top, left + cell - 1, top + cell - 1, BLUE)
    return image


def arrow(pointing):
    image = canvas(16, 16, MAGENTA)
    if pointing < 0:
        triangle(image, 2, 3, 6, 10, -1, INK)
        fill(image, 8, 6, 14, 10, INK)
    else:
        fill(image, 2, 6, 8, 10, INK)
        triangle(image, 8, 3, 6, 10, 1, INK)
    return image


def clock():
    image = canvas(16, 16, MAGENTA)
    for y in range(16):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d <= 7.5 ** 2:
                image[y][x] = INK if d >= 5.8 ** 2 else WHITE
    fill(image, 7, 3, 9, 9, INK)
    fill(image, 7, 7, 12, 9, INK)
    return image


def full_screen():
    image = canvas(16, 16, MAGENTA)
    for (x, y, dx, dy) in ((1, 1, 1, 1), (10, 1, -1, 1), (1, 10, 1, -1), (10, 10, -1, -1)):
        fill(image, x, y, x + 5, y + 2 if dy > 0 else y + 5, INK)
        if dy < 0:
            fill(image, x, y + 3, x + 5, y + 5, INK)
            fill(image, x, y, x + 5, y + 3, MAGENTA)
    for (x, y) in ((1, 1), (13, 1), (1, 13), (13, 13)):
        fill(image, x, y, x + 2, y + 2, INK)
    fill(image, 1, 1, 6, 3, INK)
    fill(image, 1, 1, 3, 6, INK)
    fill(image, 10, 1, 15, 3, INK)
    fill(image, 13, 1, 15, 6, INK)
    fill(image, 1, 13, 6, 15, INK)
    fill(image, 1, 10, 3, 15, INK)
    fill(image, 10, 13, 15, 15, INK)
    fill(image, 13, 10, 15, 15, INK)
    fill(image, 5, 5, 11, 11, BLUE)
    return image


def tool_icons():
    return [
        transport([("bar", 2), ("left", 5)]),
        transport([("left", 5)]),
        transport([("left", 4), ("bar", 11)]),
        pause(),
        transport([("bar", 3), ("right", 7)]),
        transport([("right", 5)]),
        transport([("right", 5), ("bar", 12)]),
        screens(1), screens(2), screens(3), screens(4),
        arrow(-1), arrow(1), clock(), full_screen(),
    ]


def month_button(pointing):
    """Four 14 x 21 RGBA frames with a triangle: grey, white, orange, dark."""
    frames = []
    for colour in ((169, 169, 169), (250, 250, 250), (247, 148, 29), (80, 80, 80)):
        image = canvas(14, 21, (0, 0, 0, 0))
        triangle(image, 4, 5, 6, 11, pointing, colour + (255,))
        frames.append(image)
    return strip(frames)


def gradient(top, bottom):
    rows = []
    for y in range(8):
        t = y / 7
        rows.append([tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)])
    return rows


def icon():
    image = canvas(32, 32, (0, 0, 0, 0))
    fill(image, 2, 5, 30, 27, (40, 44, 52, 255))
    fill(image, 4, 7, 28, 20, (60, 110, 190, 255))
    triangle(image, 12, 9, 8, 9, 1, (250, 250, 250, 255))
    for x in range(4, 28, 4):
        fill(image, x, 22, x + 2, 25, (247, 148, 29, 255))
    return image


def main():
    write_png(os.path.join(HERE, "icon128.png"), icon())
    write_bmp(os.path.join(HERE, "bitmap129.bmp"), strip(tool_icons()))
    write_png(os.path.join(HERE, "png134.png"), month_button(-1))
    write_png(os.path.join(HERE, "png135.png"), month_button(1))
    write_png(os.path.join(HERE, "png136.png"), gradient((120, 230, 120), (30, 120, 40)))
    write_png(os.path.join(HERE, "png137.png"), gradient((190, 140, 230), (90, 40, 140)))
    write_png(os.path.join(HERE, "png138.png"), gradient((255, 210, 90), (200, 120, 10)))


if __name__ == "__main__":
    main()
