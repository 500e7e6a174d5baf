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


def write_bmp(path, rows):
    """A 24-bit BMP file of RGB rows."""
    width = len(rows[0])
    row_bytes = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):  # BMP rows run bottom-up
        line = bytearray()
        for (r, g, b) in row:
            line += bytes((b, g, r))
        line += b"\0" * (row_bytes - len(line))
        pixels += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, len(rows), 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def strip(images):
    """The images side by side, left to right, as one row of pixels per line."""
    return [[pixel for image in images for pixel in image[y]] for y in range(len(images[0]))]


def write_strip(name, images):
    write_bmp(os.path.join(TARGET, name), strip(images))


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
    """A PNG file of RGBA rows; a bare name goes into the look-and-feel folder."""
    raw = b"".join(b"\0" + bytes(value for pixel in row for value in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    with open(os.path.join(TARGET, name), "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                  chunk(b"IEND", b""))


def no_signal_picture():
    """nosignal.png, stretched over a tile without video: a camera crossed out on a dark ground, 320 x 240."""
    width, height = 320, 240
    ground = (36, 40, 46)
    body = (120, 126, 136)
    slash = (200, 50, 50)

    def covered(x, y):
        # The slash, a line from (92, 172) to (228, 68) 10 pixels wide, over the camera body and its lens hood.
        dx, dy = 228 - 92, 68 - 172
        t = max(0.0, min(1.0, ((x - 92) * dx + (y - 172) * dy) / (dx * dx + dy * dy)))
        if (x - 92 - t * dx) ** 2 + (y - 172 - t * dy) ** 2 <= 25:
            return slash
        if 170 <= x < 216 and 104 - (x - 170) * 0.4 <= y < 136 + (x - 170) * 0.4:
            return body
        if 100 <= x < 172 and 90 <= y < 150:
            return body
        return None

    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            # Four samples per pixel smooth the edges.
            samples = [covered(x + sx, y + sy) or ground for sx in (0.25, 0.75) for sy in (0.25, 0.75)]
            row.append(tuple(sum(s[c] for s in samples) // 4 for c in range(3)) + (255,))
        rows.append(row)
    return rows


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


def filled(width, height, colour):
    return [[colour] * width for _ in range(height)]


FRAME_DARK = (36, 44, 58, 255)
FRAME_LIGHT = (70, 84, 106, 255)


def frame_pieces():
    """Images 10 to 17: the corners and edges of the main window's frame; the top row is the caption."""
    caption, edge = 24, 4

    def band(width, height, vertical):
        rows = []
        for y in range(height):
            row = []
            for x in range(width):
                t = (y / max(height - 1, 1)) if not vertical else (x / max(width - 1, 1))
                row.append(tuple(int(FRAME_LIGHT[i] + (FRAME_DARK[i] - FRAME_LIGHT[i]) * t) for i in range(3)) + (255,))
            rows.append(row)
        return rows

    return {
        10: band(8, caption, False), 11: band(8, caption, False), 12: band(8, caption, False),
        13: filled(edge, 8, FRAME_DARK), 14: filled(edge, 8, FRAME_DARK),
        15: filled(8, edge, FRAME_DARK), 16: filled(8, edge, FRAME_DARK), 17: filled(12, 12, FRAME_DARK),
    }


STATE_FILLS = [(86, 100, 124, 255), (110, 128, 158, 255), (52, 62, 80, 255), (70, 74, 80, 255)]
GLYPH = (236, 240, 246, 255)
GLYPH_OFF = (130, 134, 140, 255)


def glyph_button(width, height, state, draw):
    rows = filled(width, height, STATE_FILLS[state])
    for x in range(width):
        rows[0][x] = rows[height - 1][x] = FRAME_DARK
    for y in range(height):
        rows[y][0] = rows[y][width - 1] = FRAME_DARK
    colour = GLYPH_OFF if state == 3 else GLYPH
    for y in range(height):
        for x in range(width):
            if draw(x - width // 2, y - height // 2):
                rows[y][x] = colour
    return rows


WINDOW_GLYPHS = {
    # Close, maximise, to tray and restore, by their first image id (the hover image; normal is id + 1).
    400: lambda x, y: abs(abs(x) - abs(y)) <= 0 and abs(x) <= 5,
    404: lambda x, y: (abs(x) <= 5 and abs(y) <= 5) and (abs(x) == 5 or abs(y) == 5 or y == -4),
    408: lambda x, y: abs(x) <= 5 and y in (4, 5),
    412: lambda x, y: ((-5 <= x <= 2 and -2 <= y <= 5) and (x in (-5, 2) or y in (-2, 5))) or
                      ((-2 <= x <= 5 and -5 <= y <= 2) and (x == 5 or y == -5)),
}

TOOL_GLYPHS = {
    # Live, playback, clear, log and settings, by their first image id.
    100: lambda x, y: -6 <= x <= 8 and abs(y) * 2 <= (8 - x) and x >= -6 and abs(y) <= 7,
    104: lambda x, y: (x * x + y * y <= 64 and x * x + y * y >= 40) or (x == 0 and -5 <= y <= 0) or (y == 0 and 0 <= x <= 4),
    108: lambda x, y: abs(abs(x) - abs(y)) <= 1 and abs(x) <= 7,
    112: lambda x, y: -7 <= x <= 7 and y in (-6, -5, -1, 0, 4, 5),
    116: lambda x, y: (x * x + y * y <= 49 and x * x + y * y >= 9) and not (abs(x) <= 1 or abs(y) <= 1) or x * x + y * y <= 4,
}


def button_images():
    """The main window's buttons: image id (hover), id + 1 (normal), id + 2 (pressed), id + 3 (disabled)."""
    images = {}
    for glyphs, size in ((WINDOW_GLYPHS, (20, 18)), (TOOL_GLYPHS, (72, 34))):
        for first, draw in glyphs.items():
            for offset, state in ((0, 1), (1, 0), (2, 2), (3, 3)):
                images[first + offset] = glyph_button(size[0], size[1], state, draw)
    return images


def header_images():
    """Images 300 to 303 of the list header: left end, right end, background, divider."""
    fill = (222, 226, 232, 255)
    line = (160, 166, 176, 255)
    return {300: filled(2, 20, line), 301: filled(2, 20, fill), 302: filled(8, 20, fill), 303: filled(1, 20, line)}


def scroll_bar_images():
    """Images 200 to 226 of the list's scroll bars, 16 x 16: the tracks (225 vertical, 212 horizontal) and the
    corner (226), the thumbs (normal, hover, dragged, disabled: 217, 218, 220, 219 and 208, 209, 211, 210) and
    the arrows in the same four states, pointing up (222, 221, 223, 224), down (215, 214, 216, 213), left
    (201, 202, 203, 200) and right (205, 204, 206, 207)."""
    track = (232, 234, 238, 255)
    thumbs = [(170, 176, 186, 255), (146, 154, 166, 255), (120, 128, 142, 255), (212, 216, 222, 255)]
    # Background and arrow colour of an arrow button by state.
    arrows = [(track, (100, 108, 120, 255)), ((214, 218, 225, 255), (60, 68, 80, 255)),
              ((190, 196, 205, 255), (36, 44, 58, 255)), (track, (196, 201, 209, 255))]
    images = {225: filled(16, 16, track), 212: filled(16, 16, track), 226: filled(16, 16, track)}
    # A thumb is stretched along its bar: its margins run only across it.
    for numbers, vertical in (((217, 218, 220, 219), True), ((208, 209, 211, 210), False)):
        for state, number in enumerate(numbers):
            rows = filled(16, 16, track)
            for y in range(16):
                for x in range(16):
                    if 3 <= (x if vertical else y) < 13:
                        rows[y][x] = thumbs[state]
            images[number] = rows
    # A triangle four rows deep about the middle; the direction turns its rows into columns.
    directions = {(222, 221, 223, 224): "up", (215, 214, 216, 213): "down", (201, 202, 203, 200): "left",
                  (205, 204, 206, 207): "right"}
    for numbers, direction in directions.items():
        for state, number in enumerate(numbers):
            background, colour = arrows[state]
            rows = filled(16, 16, background)
            for depth in range(4):
                for side in range(-depth, depth + 1):
                    along = 6 + depth if direction in ("up", "left") else 9 - depth
                    x, y = (7 + side, along) if direction in ("up", "down") else (along, 7 + side)
                    rows[y][x] = colour
            images[number] = rows
    return images


def event_tone():
    """Callback2.wav: a short two-note chime, 16-bit mono at 22050 Hz."""
    import math
    import wave
    rate = 22050
    samples = bytearray()
    for frequency, length in ((880, 0.12), (1320, 0.18)):
        count = int(rate * length)
        for n in range(count):
            envelope = min(1.0, n / 200.0) * (1.0 - n / count)
            value = int(12000 * envelope * math.sin(2 * math.pi * frequency * n / rate))
            samples += struct.pack("<h", value)
    with wave.open(os.path.join(os.path.dirname(HERE), "Callback2.wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(samples))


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
    write_png("nosignal.png", no_signal_picture())
    for number, rows in {**frame_pieces(), **button_images(), **header_images(), **scroll_bar_images()}.items():
        write_png("callback_%d.png" % number, rows)
    event_tone()


if __name__ == "__main__":
    main()
