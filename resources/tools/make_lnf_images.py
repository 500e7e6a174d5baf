#!/usr/bin/env python3
"""Draws the images of the default look-and-feel folder (resources/lnf).

The image strips are 24-bit BMP files of 16 x 16 images on magenta, the colour that image lists make
transparent; single images are PNG files with alpha. Run from anywhere; the files are written next to
Lnf.xml.
"""
import os
import struct
import zlib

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


# Pictures drawn as character maps: each character names a colour of the palette, "." is the background.
PALETTE = {
    "k": OUTLINE, "w": (250, 250, 250), "r": (210, 40, 40), "o": (240, 140, 30), "y": STAR,
    "g": CONNECTED, "b": (50, 110, 200), "c": (120, 190, 230), "s": SCREEN, "x": BOX, "d": (90, 90, 90),
}


def drawn(rows):
    image = blank()
    for y, row in enumerate(rows):
        for x, cell in enumerate(row):
            if cell != ".":
                image[y][x] = PALETTE[cell]
    return image


MONITOR = ["................", "................", ".kkkkkkkkkkkkkk.", ".kssssssssssssk.", ".kssssssssssssk.",
           ".kssssssssssssk.", ".kssssssssssssk.", ".kssssssssssssk.", ".kssssssssssssk.", ".kssssssssssssk.",
           ".kkkkkkkkkkkkkk.", "......kkkk......", "....kkkkkkkk....", "................", "................",
           "................"]
DISK = ["................", "................", "..kkkkkkkkkkkk..", "..kxxxxxxxxxxk..", "..kxxxkkkkxxxk..",
        "..kxxkddddkxxk..", "..kxxkdkkdkxxk..", "..kxxkddddkxxk..", "..kxxxkkkkxxxk..", "..kxxxxxxxxxxk..",
        "..kxxxxxxxxxxk..", "..kxxxxxxxxxxk..", "..kkkkkkkkkkkk..", "................", "................",
        "................"]
CAMERA = ["................", "................", "................", "..kkkkkkkkk.....", "..kxxxxxxxk.kk..",
          "..kxkkkxxxkkxk..", "..kxkbkxxxxxxk..", "..kxkkkxxxkkxk..", "..kxxxxxxxk.kk..", "..kkkkkkkkk.....",
          ".....kk.........", "....kkkk........", "................", "................", "................",
          "................"]
CHEVRONS = ["................", "................", "................", "..bb...bb...bb..", "...bb...bb...bb.",
            "....bb...bb...bb", "...bb...bb...bb.", "..bb...bb...bb..", "................", "................",
            "................", "................", "................", "................", "................",
            "................"]


def overlay(base, rows):
    image = drawn(base)
    for y, row in enumerate(rows):
        for x, cell in enumerate(row):
            if cell != ".":
                image[y][x] = PALETTE[cell]
    return image


CROSS = ["................"] * 8 + ["..........r...r.", "...........r.r..", "............r...", "...........r.r..",
                                  "..........r...r.", "................", "................", "................"]


def event_images():
    """Image list 1: the event types' icons by their image index."""
    return [
        # 0: an event of an unknown type.
        drawn(["................"] * 6 + ["......dddd......", ".....dddddd.....", ".....dddddd.....", "......dddd......"] +
              ["................"] * 6),
        # 1: panic.
        drawn(["................", ".....rrrrrr.....", "...rrrrrrrrrr...", "..rrrrrwwrrrrr..", "..rrrrrwwrrrrr..",
               ".rrrrrrwwrrrrrr.", ".rrrrrrwwrrrrrr.", ".rrrrrrwwrrrrrr.", ".rrrrrrwwrrrrrr.", ".rrrrrrrrrrrrrr.",
               "..rrrrrwwrrrrr..", "..rrrrrwwrrrrr..", "...rrrrrrrrrr...", ".....rrrrrr.....", "................",
               "................"]),
        # 2: sensor.
        drawn(["................", "................", "..kkkkkkkkkkkk..", "..kooooooooook..", "..kooooooooook..",
               "..koookkkkoook..", "..kookyyyykook..", "..kookyyyykook..", "..kookyyyykook..", "..koookkkkoook..",
               "..kooooooooook..", "..kooooooooook..", "..kkkkkkkkkkkk..", "................", "................",
               "................"]),
        # 3: motion.
        overlay(CHEVRONS, ["................"] * 9 + ["..bb...bb...bb..", "...bb...bb...bb.", "....bb...bb...bb",
                                                      "...bb...bb...bb.", "..bb...bb...bb..", "................",
                                                      "................"]),
        # 4: video loss.
        overlay(MONITOR, ["................"] * 4 + ["....rr....rr....", ".....rr..rr.....", "......rrrr......",
                                                     ".....rr..rr.....", "....rr....rr...."] + ["................"] * 7),
        # 5: text in.
        drawn(["................", "...kkkkkkkkk....", "...kwwwwwwwkk...", "...kwkkkkkwwkk..", "...kwwwwwwwwwk..",
               "...kwkkkkkkkwk..", "...kwwwwwwwwwk..", "...kwkkkkkkkwk..", "...kwwwwwwwwwk..", "...kwkkkkkkkwk..",
               "...kwwwwwwwwwk..", "...kwkkkkwwwwk..", "...kwwwwwwwwwk..", "...kkkkkkkkkkk..", "................",
               "................"]),
        # 6: disk full.
        overlay(DISK, ["................"] * 10 + ["..kxxxxxxxxxxk..", "..krrrrrrrrrrk..", "..kkkkkkkkkkkk.."] +
                ["................"] * 3),
        # 7: disk bad.
        overlay(DISK, CROSS),
        # 8: disk temperature.
        drawn(["................", ".......kk.......", "......krrk......", "......krrk......", "......krrk......",
               "......krrk......", "......krrk......", "......krrk......", "......krrk......", ".....krrrrk.....",
               "....krrrrrrk....", "....krrrrrrk....", ".....krrrrk.....", "......kkkk......", "................",
               "................"]),
        # 9: recording fault.
        drawn(["................", ".....rrrrrr.....", "...rrr....rrr...", "..rr.......rrr..", "..r.......rr.r..",
               ".rr......rr..rr.", ".r......rr....r.", ".r.....rr.....r.", ".r....rr......r.", ".rr..rr......rr.",
               "..r.rr.......r..", "..rrr.......rr..", "...rrr....rrr...", ".....rrrrrr.....", "................",
               "................"]),
        # 10: fan failure.
        drawn(["................", "......cc........", ".....cccc.......", ".....cccc.......", "......ccc.......",
               ".cc....cc...cc..", "ccccc.kkk.cccc..", "cccc.kkkkk.cc...", "..cc..kkk.......", ".......cc.......",
               "......cccc......", "......cccc......", "......ccc.......", ".......c........", "..........rr.rr.",
               "...........rrr.."]),
        # 11: G-sensor.
        drawn(["................", "................", ".....bbbbbb.....", "....bbbbbbbb....", "...bbb....bbb...",
               "...bb...........", "...bb...........", "...bb...bbbbb...", "...bb...bbbbb...", "...bb......bb...",
               "...bbb....bbb...", "....bbbbbbbb....", ".....bbbbbb.....", "................", "................",
               "................"]),
        # 12: video in.
        overlay(MONITOR, ["................"] * 4 + [".......g........", ".......ggg......", ".......ggggg....",
                                                     ".......ggg......", ".......g........"] + ["................"] * 7),
        # 13: IP camera.
        drawn(CAMERA),
        # 14: motion stay.
        overlay(CHEVRONS, ["................"] * 9 + ["....kk...kk.....", "....kk...kk.....", "....kk...kk.....",
                                                      "....kk...kk.....", "....kk...kk.....", "................",
                                                      "................"]),
        # 15: sabotage.
        overlay(CAMERA, CROSS),
    ]


def write_png(name, rows):
    """A PNG file of RGBA rows."""
    raw = b"".join(b"\0" + bytes(value for pixel in row for value in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    with open(os.path.join(TARGET, name), "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                  chunk(b"IEND", b""))


def program_icon():
    """Image 1, the notification program's icon: a bell over a recorder, 32 x 32."""
    size = 32
    rows = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            # The recorder: a box along the bottom.
            if 22 <= y <= 29 and 2 <= x <= 29:
                edge = y in (22, 29) or x in (2, 29)
                rows[y][x] = OUTLINE + (255,) if edge else BOX + (255,)
            # The bell: a dome with a rim and a clapper.
            dx, dy = x - 16, y - 13
            if 3 <= y <= 17 and dx * dx * 1.0 <= (y - 2) * 5.2:
                edge = y == 17 or dx * dx > (y - 2) * 5.2 - 10 or y == 3
                rows[y][x] = OUTLINE + (255,) if edge else STAR + (255,)
            if 18 <= y <= 20 and abs(dx) <= 2:
                rows[y][x] = OUTLINE + (255,)
    for x in (6, 8):
        for y in (25, 26):
            rows[y][x] = CONNECTED + (255,)
    return rows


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
    write_strip("event_types.bmp", event_images())
    write_png("callback.png", program_icon())


if __name__ == "__main__":
    main()
