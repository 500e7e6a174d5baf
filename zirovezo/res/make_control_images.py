#!/usr/bin/env python3
"""Draws the viewer control's images, which the build compiles into the control library.

bitmap2.bmp  the network icon shown while a tile connects: 8 frames of 16 x 16
bitmap3.bmp  the loading board's turning animation: 12 frames of 32 x 32
bitmap4.bmp  the PTZ icon of a tile, 16 x 16
bitmap5.bmp  the playback speed board's images: 14 of 80 x 20, speeds -64 to 64
cursor1.png  the cursor over a tile that takes a dropped tile, 32 x 32 with its hot spot at (0, 0)

The strips are 24-bit BMP files on magenta, the colour that image lists and the PTZ icon's colour key make
transparent; the boards are filled black under their images, so smooth edges are blended towards black.
Run from anywhere; the files are written next to this script.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "resources", "tools"))
from make_lnf_images import strip, write_bmp, write_png  # noqa: E402

MAGENTA = (255, 0, 255)
BLACK = (0, 0, 0)
OUTLINE = (40, 40, 40)
SCREEN = (60, 110, 190)
BOX = (150, 156, 168)
PACKET = (60, 210, 90)
ARROW = (250, 210, 40)
TEXT = (211, 211, 211)
WHITE = (250, 250, 250)


def canvas(width, height, colour=MAGENTA):
    return [[colour] * width for _ in range(height)]


def fill(image, left, top, right, bottom, colour):
    for y in range(top, bottom):
        for x in range(left, right):
            image[y][x] = colour


def network_icon(frame):
    """A computer and a recorder joined by a dotted line along which a packet moves."""
    image = canvas(16, 16)
    fill(image, 0, 4, 6, 10, OUTLINE)
    fill(image, 1, 5, 5, 9, SCREEN)
    fill(image, 2, 10, 4, 11, OUTLINE)
    fill(image, 1, 11, 5, 12, OUTLINE)
    fill(image, 11, 6, 16, 11, OUTLINE)
    fill(image, 12, 7, 15, 10, BOX)
    fill(image, 12, 9, 13, 10, PACKET)
    for x in range(6, 11, 2):
        image[8][x] = OUTLINE
    # The packet goes out over four frames and comes back over the next four.
    position = 6 + (frame if frame < 4 else 7 - frame)
    fill(image, position, 7, position + 2, 9, PACKET)
    return image


def smooth(width, height, shade):
    """An image from shade(x, y) -> (colour, coverage), four by four samples a pixel, on black; pixels
    that no sample covers are magenta."""
    image = canvas(width, height)
    for y in range(height):
        for x in range(width):
            total = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(4):
                for sx in range(4):
                    colour = shade(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)
                    if colour:
                        hits += 1
                        for c in range(3):
                            total[c] += colour[c]
            if hits:
                image[y][x] = tuple(int(total[c] / 16) for c in range(3))
    return image


def near_segment(px, py, ax, ay, bx, by, radius):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return (px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2 <= radius * radius


def loading_frame(frame):
    """Twelve spokes round the centre; the spoke of the frame is the brightest, those behind it fade."""
    def shade(x, y):
        for spoke in range(12):
            angle = spoke * math.pi / 6 - math.pi / 2
            c, s = math.cos(angle), math.sin(angle)
            if near_segment(x, y, 16 + 7 * c, 16 + 7 * s, 16 + 13 * c, 16 + 13 * s, 1.6):
                age = (frame - spoke) % 12
                level = max(0.2, 1.0 - age / 8)
                return tuple(int(v * level) for v in WHITE)
        return None
    return smooth(32, 32, shade)


def ptz_icon():
    """Four arrow heads round a dot: the camera can be turned."""
    rows = ["................", ".......kk.......", "......kyyk......", ".....kyyyyk.....", "....kkkyykkk....",
            "..k....kk....k..", ".kyk........kyk.", "kyyk...kk...kyyk", "kyyk...kk...kyyk", ".kyk........kyk.",
            "..k....kk....k..", "....kkkyykkk....", ".....kyyyyk.....", "......kyyk......", ".......kk.......",
            "................"]
    colours = {"k": OUTLINE, "y": ARROW}
    return [[colours.get(cell, MAGENTA) for cell in row] for row in rows]


# A 5 x 7 pixel font for the speed texts.
GLYPHS = {
    "x": [".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "6": [".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
}


def text_width(text, scale):
    return len(text) * 6 * scale - scale


def draw_text(image, text, left, top, scale, colour):
    for index, char in enumerate(text):
        for row, line in enumerate(GLYPHS[char]):
            for column, cell in enumerate(line):
                if cell == "#":
                    x = left + index * 6 * scale + column * scale
                    fill(image, x, top + row * scale, x + scale, top + (row + 1) * scale, colour)


def draw_arrow(image, left, top, height, forward, colour):
    """A solid triangle height tall and (height + 1) / 2 wide, pointing right when forward."""
    width = (height + 1) // 2
    for row in range(height):
        reach = min(row, height - 1 - row) + 1
        for column in range(reach):
            x = left + column if forward else left + width - 1 - column
            image[top + row][x] = colour
    return width


def speed_image(speed):
    """One arrow at normal speed, two otherwise, pointing the way of play, then "x" and the factor."""
    image = canvas(80, 20)
    arrows = 1 if abs(speed) == 1 else 2
    label = "x%d" % abs(speed)
    arrow_height, scale = 11, 2
    width = arrows * 6 + 4 + text_width(label, scale)
    left = (80 - width) // 2
    for _ in range(arrows):
        left += draw_arrow(image, left, (20 - arrow_height) // 2, arrow_height, speed > 0, WHITE)
    left += 4
    draw_text(image, label, left, (20 - 7 * scale) // 2, scale, TEXT)
    return image


def drop_cursor():
    """An arrow pointer with a tile of four cameras below its right: a tile goes where the pointer is."""
    pointer = ["k...........", "kk..........", "kwk.........", "kwwk........", "kwwwk.......", "kwwwwk......",
               "kwwwwwk.....", "kwwwwwwk....", "kwwwwwwwk...", "kwwwwwwwwk..", "kwwwwwkkkkk.", "kwwkwwk.....",
               "kwk.kwwk....", "kk..kwwk....", "k....kwwk...", ".....kwwk...", "......kk...."]
    colours = {"k": BLACK + (255,), "w": WHITE + (255,)}
    rows = [[(0, 0, 0, 0)] * 32 for _ in range(32)]
    for y, line in enumerate(pointer):
        for x, cell in enumerate(line):
            if cell != ".":
                rows[y][x] = colours[cell]
    for y in range(14, 30):
        for x in range(12, 30):
            edge = y in (14, 21, 22, 29) or x in (12, 20, 21, 29)
            rows[y][x] = BLACK + (255,) if edge else SCREEN + (255,)
    return rows


def main():
    write_bmp(os.path.join(HERE, "bitmap2.bmp"), strip([network_icon(frame) for frame in range(8)]))
    write_bmp(os.path.join(HERE, "bitmap3.bmp"), strip([loading_frame(frame) for frame in range(12)]))
    write_bmp(os.path.join(HERE, "bitmap4.bmp"), ptz_icon())
    speeds = [-64, -32, -16, -8, -4, -2, -1, 1, 2, 4, 8, 16, 32, 64]
    write_bmp(os.path.join(HERE, "bitmap5.bmp"), strip([speed_image(speed) for speed in speeds]))
    write_png(os.path.join(HERE, "cursor1.png"), drop_cursor())


if __name__ == "__main__":
    main()
