#!/usr/bin/env python3
"""Draws the images of the default look-and-feel folder (resources/lnf).

The tree image strips are 24-bit BMP files of 16 x 16 images on magenta, the colour that image lists
make transparent. Run from anywhere; the files are written next to Lnf.xml.
"""
import os
import struct

SIZE = 16
MAGENTA = (255, 0, 255)
OUTLINE = (64, 64, 64)
FOLDER = (232, 188, 72)
FOLDER_DARK = (176, 132, 40)
BOX = (120, 132, 150)
SCREEN = (40, 60, 90)
LENS = (30, 30, 30)
STAR = (240, 200, 40)
CONNECTED = (40, 170, 60)

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(os.path.dirname(HERE), "lnf")


def blank():
    return [[MAGENTA] * SIZE for _ in range(SIZE)]


def rect(image, left, top, right, bottom, colour):
    for y in range(top, bottom):
        for x in range(left, right):
            image[y][x] = colour


def frame(image, left, top, right, bottom, colour):
    for x in range(left, right):
        image[top][x] = colour
        image[bottom - 1][x] = colour
    for y in range(top, bottom):
        image[y][left] = colour
        image[y][right - 1] = colour


def connected_mark(image):
    """A green dot in the lower right corner: something below is connected."""
    rect(image, 11, 11, 16, 16, OUTLINE)
    rect(image, 12, 12, 15, 15, CONNECTED)


def folder(expanded, connected):
    image = blank()
    rect(image, 1, 3, 7, 5, FOLDER_DARK)
    rect(image, 1, 5, 15, 13, FOLDER)
    frame(image, 1, 5, 15, 13, OUTLINE)
    if expanded:
        # The open folder: a lid tilted forward.
        rect(image, 3, 8, 16, 13, FOLDER_DARK)
        frame(image, 3, 8, 16, 13, OUTLINE)
    if connected:
        connected_mark(image)
    return image


def recorder(expanded, connected):
    image = blank()
    rect(image, 1, 4, 15, 12, BOX)
    frame(image, 1, 4, 15, 12, OUTLINE)
    rect(image, 3, 6, 9, 10, SCREEN)
    rect(image, 11, 7, 13, 9, CONNECTED if connected else OUTLINE)
    if expanded:
        rect(image, 4, 12, 12, 14, OUTLINE)
    if connected:
        connected_mark(image)
    return image


def camera(connected):
    image = blank()
    rect(image, 2, 5, 11, 11, BOX)
    frame(image, 2, 5, 11, 11, OUTLINE)
    rect(image, 11, 6, 15, 10, OUTLINE)
    rect(image, 4, 7, 7, 9, LENS)
    if connected:
        connected_mark(image)
    return image


def star(connected):
    image = blank()
    rows = ["       #        ", "      ###       ", "      ###       ", " ############## ",
            "  ############  ", "   ##########   ", "    ########    ", "    ###  ###    ",
            "   ###    ###   ", "   ##      ##   "]
    for y, row in enumerate(rows):
        for x, cell in enumerate(row):
            if cell == "#":
                image[y + 3][x] = STAR
    if connected:
        connected_mark(image)
    return image


def write_strip(name, images):
    width = SIZE * len(images)
    row_bytes = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(SIZE)):  # BMP rows run bottom-up
        row = bytearray()
        for image in images:
            for (r, g, b) in image[y]:
                row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(os.path.join(TARGET, name), "wb") as out:
        out.write(header + info + pixels)


def main():
    # Image list 3: group, site and camera of the site and discovered-recorder trees; even indices are the
    # closed form, the next odd one the open form.
    write_strip("tree_sites.bmp", [
        folder(False, False), folder(True, False), folder(False, True), folder(True, True),
        recorder(False, False), recorder(True, False), recorder(False, True), recorder(True, True),
        camera(False), camera(True),
    ])
    # Image list 4: favorite group (closed, open; with a connected favorite), favorite, connected favorite.
    write_strip("tree_favorites.bmp", [
        folder(False, False), folder(True, False), folder(False, True), folder(True, True),
        star(False), star(True),
    ])


if __name__ == "__main__":
    main()
