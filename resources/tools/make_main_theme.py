#!/usr/bin/env python3
"""Writes the main program's theme (resources/lnf/zezoz2): Lnf.xml and its images.

The designed window is 1024 x 620 (layout 1): a 32-pixel title band with the mode, connection, setup and
window buttons, the viewer below it and a 48-pixel band along the bottom with the layout, page, playback,
search and tool buttons and the bandwidth read-out. The side panels are 220 (left) and 320 (right) pixels: the right panel's pages are 308 x 534.
The toolbar's pictograms come from the icon font of fonts-material-design-icons-iconfont, read with
python3-fonttools (both installed by scripts/setup-deps.sh; run the script with the system's python3).
"""
import os
import re

import make_lnf_images as base

TARGET = os.path.join(os.path.dirname(base.HERE), "lnf", "zezoz2")
WIDTH, HEIGHT, TOP, BOTTOM = 1024, 620, 32, 48
LEFT_PANEL, RIGHT_PANEL = 220, 320
BUTTON = 24
# The right panel's pages are drawn in fixed pixels: boxes 287 wide, the status buttons end at y 513.
PAGE_WIDTH = 308
STEP = 28

# The toolbar's pictograms: Material Design icons (Apache License 2.0) from Debian's
# fonts-material-design-icons-iconfont, rendered here with python3-fonttools; the layouts are drawn as grids.
ICON_FONT = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
ICON_CODEPOINTS = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"
ICON_EM = 512
ICON_SIZE = 22
SAMPLES = 4
# First image id: the icon's name, and whether it is drawn mirrored (reverse play).
PICTOGRAMS = {
    116: ("fullscreen", False), 120: ("volume_up", False), 124: ("volume_up", False), 128: ("settings", False),
    132: ("videocam", False), 136: ("video_library", False), 140: ("link", False), 144: ("link_off", False),
    180: ("navigate_next", False), 184: ("navigate_before", False),
    196: ("first_page", False), 200: ("fast_rewind", False), 204: ("play_arrow", True), 208: ("double_arrow", True),
    212: ("skip_previous", False), 216: ("pause", False), 220: ("skip_next", False), 224: ("play_arrow", False),
    228: ("fast_forward", False), 232: ("double_arrow", False), 236: ("last_page", False),
    240: ("calendar_today", False), 244: ("notifications", False), 248: ("text_fields", False),
    276: ("mic", False), 292: ("storage", False), 280: ("playlist_play", False), 296: ("save", False),
    284: ("photo_camera", False), 288: ("fiber_manual_record", False),
    264: ("dns", False), 268: ("star", False), 272: ("wifi_tethering", False), 252: ("add", False),
    260: ("edit", False), 256: ("remove", False),
    405: ("dns", False), 409: ("star", False), 413: ("wifi_tethering", False), 393: ("add", False),
    401: ("edit", False), 397: ("remove", False), 417: ("search", False),
    300: ("gamepad", False), 304: ("info", False), 308: ("notes", False), 312: ("location_on", False),
}
# First image id of each layout button: its grid's cells per side.
LAYOUT_GRIDS = {148 + 4 * index: side for index, side in enumerate(range(1, 9))}


class IconFont:
    """Glyph outlines of the icon font by icon name, flattened into polygons in pixels."""

    def __init__(self):
        from fontTools.ttLib import TTFont
        self.font = TTFont(ICON_FONT)
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        with open(ICON_CODEPOINTS) as names:
            self.codepoints = {name: int(code, 16) for name, code in
                               re.findall(r'"([a-z0-9_]+)": ([0-9a-f]+)', names.read())}

    def polygons(self, name, size, mirrored):
        from fontTools.pens.basePen import BasePen
        scale = size / ICON_EM

        class Flattener(BasePen):
            def __init__(self, glyphs):
                super().__init__(glyphs)
                self.contours, self.current = [], []

            def point(self, p):
                x, y = p[0] * scale, (ICON_EM - p[1]) * scale
                return (size - x if mirrored else x, y)

            def _moveTo(self, p):
                self.current = [self.point(p)]
                self.last = p

            def _lineTo(self, p):
                self.current.append(self.point(p))
                self.last = p

            def _curveToOne(self, a, b, c):
                x0, y0 = self.last
                for i in range(1, 9):
                    t = i / 8
                    u = 1 - t
                    self._lineTo((u ** 3 * x0 + 3 * u * u * t * a[0] + 3 * u * t * t * b[0] + t ** 3 * c[0],
                                  u ** 3 * y0 + 3 * u * u * t * a[1] + 3 * u * t * t * b[1] + t ** 3 * c[1]))

            def _qCurveToOne(self, a, b):
                x0, y0 = self.last
                for i in range(1, 7):
                    t = i / 6
                    u = 1 - t
                    self._lineTo((u * u * x0 + 2 * u * t * a[0] + t * t * b[0], u * u * y0 + 2 * u * t * a[1] + t * t * b[1]))

            def _closePath(self):
                if self.current:
                    self.contours.append(self.current)
                self.current = []

            _endPath = _closePath

        pen = Flattener(self.glyphs)
        self.glyphs[self.cmap[self.codepoints[name]]].draw(pen)
        return pen.contours


def coverage(contours, size):
    """The share of each pixel inside the contours (non-zero winding), by SAMPLES x SAMPLES samples."""
    cells = [[0.0] * size for _ in range(size)]
    edges = [(a, b) for contour in contours for a, b in zip(contour, contour[1:] + contour[:1]) if a[1] != b[1]]
    for row in range(size * SAMPLES):
        y = (row + 0.5) / SAMPLES
        crossings = sorted((a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]), 1 if b[1] > a[1] else -1)
                           for a, b in edges if min(a[1], b[1]) <= y < max(a[1], b[1]))
        winding = 0
        for (x0, direction), (x1, _) in zip(crossings, crossings[1:]):
            winding += direction
            if winding == 0:
                continue
            for column in range(size * SAMPLES):
                x = (column + 0.5) / SAMPLES
                if x0 <= x < x1:
                    cells[row // SAMPLES][column // SAMPLES] += 1 / (SAMPLES * SAMPLES)
    return cells


def grid_coverage(side, size):
    """A layout's picture: side x side cells parted by one-pixel gaps over the icon's square."""
    inner = size - 2
    cells = [[0.0] * size for _ in range(size)]
    bounds = [round(k * (inner + 1) / side) for k in range(side + 1)]
    for row in range(side):
        for column in range(side):
            for y in range(bounds[row], bounds[row + 1] - 1):
                for x in range(bounds[column], bounds[column + 1] - 1):
                    cells[y + 1][x + 1] = 1.0
    return cells


def pictogram_button(width, height, state, cells):
    """A toolbar button of the state with the pictogram's coverage blended over its face."""
    rows = base.glyph_button(width, height, state, lambda x, y: False)
    colour = base.GLYPH_OFF if state == 3 else base.GLYPH
    size = len(cells)
    left, top = (width - size) // 2, (height - size) // 2
    for y in range(size):
        for x in range(size):
            share = min(1.0, cells[y][x])
            if share > 0:
                under = rows[top + y][left + x]
                rows[top + y][left + x] = tuple(int(under[i] + (colour[i] - under[i]) * share + 0.5)
                                                for i in range(3)) + (255,)
    return rows


def pictogram_images():
    """The four state images of every toolbar button that shows a pictogram, by image id."""
    font = IconFont()
    images = {}
    for first, (name, mirrored) in PICTOGRAMS.items():
        cells = coverage(font.polygons(name, ICON_SIZE, mirrored), ICON_SIZE)
        for state in range(4):
            images[first + state] = pictogram_button(BUTTON, BUTTON, state, cells)
    for first, side in LAYOUT_GRIDS.items():
        cells = grid_coverage(side, ICON_SIZE)
        for state in range(4):
            images[first + state] = pictogram_button(BUTTON, BUTTON, state, cells)
    return images


def write(name, rows):
    base.TARGET = TARGET
    base.write_png(name, rows)


# command, layout id, first image, short name, x, y, alignment
BUTTONS = [
    (4096, 100, 100, None, -26, 6, "right top"), (4097, 101, 104, None, -50, 6, "right top"),
    (4098, 102, 108, None, -74, 6, "right top"), (4099, 103, 112, None, -50, 6, "right top"),
    (4100, 104, 116, "F", -106, 4, "right top"), (4101, 105, 120, "V", -134, 4, "right top"),
    (4102, 106, 124, "V", -134, 4, "right top"), (4103, 107, 128, "S", 12, 4, "left top"),
    (4104, 109, 132, "L", 48, 4, "left top"), (4105, 110, 136, "P", 76, 4, "left top"),
    (4106, 111, 140, "C", 112, 4, "left top"), (4107, 112, 144, "D", 112, 4, "left top"),
]
for index, label in enumerate(["1", "4", "9", "16", "25", "36", "49", "64"]):
    BUTTONS.append((4108 + index, 113 + index, 148 + 4 * index, label, 12 + STEP * index, 0, "center bottom"))
BUTTONS += [(4116, 121, 180, ">", 284, 0, "center bottom"), (4117, 122, 184, "<", 256, 0, "center bottom")]
TRANSPORT = [(4122, 125, 196, "|<"), (4123, 126, 200, "<<"), (4124, 127, 204, "<"), (4125, 127, 208, "<="),
             (4126, 128, 212, "-<"), (4127, 129, 216, "||"), (4128, 130, 220, ">-"), (4129, 131, 224, ">"),
             (4130, 132, 228, ">>"), (4131, 132, 232, "=>"), (4132, 133, 236, ">|")]
for command, layout, image, label in TRANSPORT:
    BUTTONS.append((command, layout, image, label, 328 + STEP * (layout - 125), 0, "center bottom"))
for index, label in enumerate(["CA", "EV", "TX"]):
    BUTTONS.append((4133 + index, 134 + index, 240 + 4 * index, label, 592 + STEP * index, 0, "center bottom"))
BUTTONS += [
    (4142, 143, 276, "M", 688, 0, "center bottom"), (4146, 147, 292, "ST", 688, 0, "center bottom"),
    (4143, 145, 280, "Q", 716, 0, "center bottom"), (4147, 148, 296, "B", 716, 0, "center bottom"),
    (4144, 144, 284, "O", 744, 0, "center bottom"), (4145, 146, 288, "R", 744, 0, "center bottom"),
    # The left panel's tabs and buttons, moved with the panel.
    (4136, 137, 264, "S", 12, 78, "left top"), (4137, 138, 268, "F", 40, 78, "left top"),
    (4138, 139, 272, "A", 68, 78, "left top"), (4139, 140, 252, "+", 124, 78, "left top"),
    (4140, 141, 260, "E", 152, 78, "left top"), (4141, 142, 256, "-", 180, 78, "left top"),
    # The second set of the left panel's tabs and buttons, and the tree search button.
    (4152, 137, 405, "S", 12, 78, "left top"), (4153, 138, 409, "F", 40, 78, "left top"),
    (4154, 139, 413, "A", 68, 78, "left top"), (4155, 140, 393, "+", 124, 78, "left top"),
    (4156, 141, 401, "E", 152, 78, "left top"), (4157, 142, 397, "-", 180, 78, "left top"),
    (4158, 8, 417, "<", 184, 51, "left top"),
    # The right panel's page buttons, anchored right.
    (4148, 149, 300, "1", -252, 4, "right top"), (4149, 150, 304, "0", -224, 4, "right top"),
    (4150, 151, 308, "2", -196, 4, "right top"), (4151, 152, 312, "3", -168, 4, "right top"),
]
BOTTOM_Y = HEIGHT - BOTTOM + (BOTTOM - BUTTON) // 2
WINDOW_BUTTONS = {100: base.WINDOW_GLYPHS[400], 104: base.WINDOW_GLYPHS[404], 108: base.WINDOW_GLYPHS[408],
                  112: base.WINDOW_GLYPHS[412]}


def button_place(x, y, alignment):
    if alignment.startswith("right"):
        x += WIDTH
    if alignment.endswith("bottom"):
        y = BOTTOM_Y
    return x, y


def frame_images():
    dark, light = base.FRAME_DARK, base.FRAME_LIGHT
    line = (96, 112, 140, 255)

    def band(width, height):
        return [[tuple(int(light[i] + (dark[i] - light[i]) * y / (height - 1)) for i in range(3)) + (255,)] * width
                for y in range(height)]

    top, bottom = band(8, TOP), band(8, BOTTOM)[::-1]
    border = base.filled(2, 8, line)
    return {10: top, 11: top, 12: top, 13: top, 14: top, 15: base.filled(8, 8, dark), 16: border,
            17: base.filled(8, 8, dark), 18: border, 19: bottom, 20: bottom, 21: bottom, 22: bottom, 23: bottom}


def bandwidth_icon(flowing):
    colour = base.CONNECTED + (255,) if flowing else (110, 116, 126, 255)
    rows = base.filled(16, 16, (0, 0, 0, 0))
    for bar, height in enumerate((5, 9, 13)):
        for y in range(15 - height, 15):
            for x in range(1 + bar * 5, 5 + bar * 5):
                rows[y][x] = colour
    return rows


def toggle_images(first, pointing_right):
    images = {}
    for offset, state in ((0, 0), (1, 1), (2, 2), (3, 3)):
        rows = base.filled(8, 48, base.STATE_FILLS[state])
        for y in range(18, 30):
            span = (y - 18) if y < 24 else (29 - y)
            for x in range(1, 2 + span):
                rows[y][x if pointing_right else 7 - x] = base.GLYPH
        images[first + offset] = rows
    return images


def search_well():
    """The field under the search box (layout 7 lies 2 pixels inside it): the box's background with the
    trees' frame, so that the field looks the same whether the box shows (site tab) or not."""
    colours = tree_colours()
    argb = lambda value: ((value >> 16) & 255, (value >> 8) & 255, value & 255, 255)
    well = base.filled(170, 20, argb(colours[234]))
    base.frame(well, 0, 0, 170, 20, argb(colours[239]))
    return well


def tree_colours():
    """The left panel's trees and search box: background, top-level and deeper text, selection background
    and text, frame."""
    return {234: 0xFF1B1F26, 235: 0xFFE4E7EC, 236: 0xFFB8C0CC, 237: 0xFF3D6FB6, 238: 0xFFFFFFFF,
            239: 0xFF3A4250}


# The right panel's pages: PTZ buttons (first image, width, height, label or glyph).
ARROWS = {
    "left": lambda x, y: x >= -5 and abs(y) * 2 <= x + 5 and x <= 5,
    "right": lambda x, y: x <= 5 and abs(y) * 2 <= 5 - x and x >= -5,
    "up": lambda x, y: y >= -5 and abs(x) * 2 <= y + 5 and y <= 5,
    "down": lambda x, y: y <= 5 and abs(x) * 2 <= 5 - y and y >= -5,
    "up-left": lambda x, y: -4 <= x <= 4 and -4 <= y <= 4 and x + y <= 0,
    "down-left": lambda x, y: -4 <= x <= 4 and -4 <= y <= 4 and x - y <= 0,
    "up-right": lambda x, y: -4 <= x <= 4 and -4 <= y <= 4 and y - x <= 0,
    "down-right": lambda x, y: -4 <= x <= 4 and -4 <= y <= 4 and x + y >= 0,
}
# The icon font's pictogram of every other button of the pages.
PTZ_BUTTONS = [(317, 36, 30, "remove"), (321, 36, 30, "add"), (325, 44, 30, "bookmark_add"), (329, 44, 30, "bookmark"),
               (333, 34, 32, "left"), (337, 34, 32, "right"), (341, 34, 32, "up"), (345, 34, 32, "down"),
               (349, 22, 22, "up-left"), (353, 22, 22, "down-left"), (357, 22, 22, "up-right"),
               (361, 22, 22, "down-right"), (365, 20, 20, "campaign"), (369, 24, 20, "notifications_off"),
               (373, 24, 20, "refresh"), (377, 70, 22, "360"), (381, 70, 22, "gesture"), (385, 70, 22, "tour"),
               (389, 70, 22, "stop"), (421, 50, 50, "menu"), (425, 70, 22, "menu_open"), (429, 70, 22, "close"),
               (1001, 24, 18, "volume_off"), (1005, 24, 18, "volume_up")]
# Status pictures (off, not present, on) of image lists 5 to 10: alarm output, video loss, motion,
# sensor, motion stay, sabotage.
STATUS_ON = {5: (220, 60, 50), 6: (70, 120, 220), 7: (240, 150, 40), 8: (200, 60, 160), 9: (150, 90, 210),
             10: (230, 200, 40)}
PANEL_COLOURS = {1: 0xFFFFFFE1, 2: 0xFF202020, 103: 0xFF2A2F38, 104: 0xFF6FD35A, 105: 0xFF4A505C,
                 106: 0xFF66785F, 107: 0xFF3A3E46,
                 221: 0xFF1B1F26, 222: 0xFFE4E7EC, 223: 0xFF3D6FB6, 224: 0xFFFFFFFF, 225: 0xFFD6DBE3, 226: 0xFF3A4250,
                 227: 0xFF1B2230, 228: 0xFF8A909A,
                 240: 0xFFE9ECF1, 241: 0xFF8A94A6, 242: 0xFFFFFFFF, 243: 0xFFB4BCC8, 244: 0xFF1B2230,
                 245: 0xFF8A94A6, 246: 0xFFFFFFFF, 247: 0xFFB4BCC8}


def icon_buttons(font, buttons):
    """The four state images of buttons (first image, width, height, icon name) with the icon's pictogram at
    most 24 pixels high, or one of the drawn arrows."""
    images = {}
    for first, width, height, name in buttons:
        if name in ARROWS:
            for state in range(4):
                images[first + state] = base.glyph_button(width, height, state, ARROWS[name])
            continue
        size = min(width, height, 28) - 4
        cells = coverage(font.polygons(name, size, False), size)
        for state in range(4):
            images[first + state] = pictogram_button(width, height, state, cells)
    return images


def status_strip(on):
    def dot(colour, radius):
        cell = [[base.MAGENTA] * 16 for _ in range(16)]
        for y in range(16):
            for x in range(16):
                if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= radius * radius:
                    cell[y][x] = colour
        return cell
    dash = [[base.MAGENTA] * 16 for _ in range(16)]
    for x in range(4, 12):
        dash[7][x] = dash[8][x] = (170, 176, 186)
    return [[[base.MAGENTA] * 16 for _ in range(16)], dot((150, 156, 166), 3), dash, dot(on, 6)]


def check_box_images():
    images = {}
    for checked in (0, 1):
        for state in range(4):
            rows = base.filled(15, 15, base.STATE_FILLS[state] if state != 0 else (255, 255, 255, 255))
            for i in range(15):
                rows[0][i] = rows[14][i] = rows[i][0] = rows[i][14] = base.FRAME_DARK
            if checked:
                # Green on the white box, white on the shaded boxes of the other states.
                tick = (40, 170, 60, 255) if state == 0 else (255, 255, 255, 255)
                for x in range(3, 12):
                    y = 7 + (x - 3) if x < 6 else 10 - (x - 6)
                    if 0 <= y < 15:
                        rows[y][x] = rows[min(y + 1, 13)][x] = tick
            images[1131 + 4 * checked + state] = rows
    return images


def scroll_bar_images():
    """The two bars of the trees and lists: track, thumb (normal, hover, dragged, disabled) and two arrows of
    four states each, pointing up and down (vertical) or left and right (horizontal)."""
    track = (228, 231, 236, 255)
    thumbs = [(160, 168, 180, 255), (132, 140, 154, 255), (106, 114, 128, 255), (208, 212, 219, 255)]
    # Background and arrow colour of an arrow button by state.
    arrows = [(track, (100, 108, 120, 255)), ((214, 218, 225, 255), (60, 68, 80, 255)),
              ((190, 196, 205, 255), (36, 44, 58, 255)), (track, (196, 201, 209, 255))]
    images = {1100: base.filled(15, 40, track), 1113: base.filled(40, 15, track), 1126: base.filled(15, 15, track)}
    for first in (1101, 1114):
        for state in range(4):
            images[first + state] = base.filled(15, 15, thumbs[state])
    # A triangle four rows deep about the middle pixel; the direction turns its rows into columns.
    directions = {1105: "up", 1109: "down", 1118: "left", 1122: "right"}
    for first, direction in directions.items():
        for state, (background, colour) in enumerate(arrows):
            rows = base.filled(15, 15, background)
            for depth in range(4):
                for side in range(-depth, depth + 1):
                    along = 5 + depth if direction in ("up", "left") else 9 - depth
                    x, y = (7 + side, along) if direction in ("up", "down") else (along, 7 + side)
                    rows[y][x] = colour
            images[first + state] = rows
    return images


def clear_picture(font, width, height, places, colour):
    """A transparent picture with pictograms (icon name, size, centre x, centre y) in the colour."""
    rows = base.filled(width, height, (0, 0, 0, 0))
    for name, size, centre_x, centre_y in places:
        cells = coverage(font.polygons(name, size, False), size)
        left, top = centre_x - size // 2, centre_y - size // 2
        for y in range(size):
            for x in range(size):
                share = min(1.0, cells[y][x])
                if share > 0:
                    rows[top + y][left + x] = colour + (int(255 * share + 0.5),)
    return rows


# Image 316 is drawn at (1, 184) of the PTZ page: the zoom, focus and iris rows' pictograms sit between each
# row's "-" (x 91, 36 wide) and "+" (x 183) buttons, rows 30 high from y 348, 386 and 424.
PTZ_ROWS = [("search", 348), ("center_focus_strong", 386), ("camera", 424)]
ROW_PICTOGRAM = 22
PICTOGRAM_INK = (74, 84, 104)
# The status table's column heads (images 1140 on, by column): video loss, motion, sensor, alarm output,
# motion stay and sabotage, 20 x 20 like the table's cells.
STATUS_HEADS = ["videocam_off", "directions_run", "sensors", "campaign", "accessibility", "no_photography"]


def panel_images():
    font = IconFont()
    images = icon_buttons(font, PTZ_BUTTONS)
    row_x = (91 + 36 + 183) // 2 - 1
    images[316] = clear_picture(font, 306, 424 + 30 - 184, [(name, ROW_PICTOGRAM, row_x, top + 15 - 184)
                                                          for name, top in PTZ_ROWS], PICTOGRAM_INK)
    for column, name in enumerate(STATUS_HEADS):
        images[1140 + column] = clear_picture(font, 20, 20, [(name, 16, 10, 10)], PICTOGRAM_INK)
    images[1000] = base.filled(40, 124, (42, 47, 56, 255))
    images.update(check_box_images())
    images.update(search_panel_images(font))
    images.update(day_search_images(font))
    images.update(scroll_bar_images())
    return images


# The playback calendar search panel: its buttons, background strip and the time table's images.
SEARCH_COLOURS = {200: 0xFF2A2F38, 201: 0xFFE8A33D, 202: 0xFF2A2F38, 203: 0xFFE4E7EC, 204: 0xFF6A7180,
                  205: 0xFFE0605A, 206: 0xFF7A4E50, 207: 0xFF6FA0E6, 208: 0xFF4E6078, 209: 0xFF2A2F38,
                  210: 0xFF2A2F38, 211: 0xFF3A4250, 212: 0xFF22272F, 213: 0xFF2A2F38, 214: 0xFF4A5262,
                  215: 0xFFE8A33D, 216: 0xFFE4E7EC, 229: 0xFF1B1F26, 230: 0xFF4A5262}
PANEL_HEIGHT = 272


def search_panel_images(font):
    images = icon_buttons(font, [(2000, 16, 16, "chevron_left"), (2103, 14, 14, "chevron_left"),
                                 (2107, 14, 14, "chevron_right"), (2111, 26, 20, "refresh"), (2115, 26, 20, "schedule"),
                                 (2119, 15, 15, "add"), (2123, 15, 15, "remove")])
    images[2100] = base.filled(4, PANEL_HEIGHT, (42, 47, 56, 255))
    images[2101] = base.filled(4, PANEL_HEIGHT, (48, 54, 64, 255))
    images[2102] = base.filled(4, PANEL_HEIGHT, (42, 47, 56, 255))
    for number in (2127, 2128, 2129):
        images[number] = base.filled(4, 23, (30, 34, 42, 255))
    images[2131] = base.filled(4, 9, (70, 160, 90, 255))
    images[2133] = base.filled(4, 9, (220, 70, 60, 255))
    images[2134] = base.filled(4, 9, (90, 190, 110, 255))
    return images


# The playback event and text-in search panels: their colours, buttons, background, the date box's button
# and the result icons (image list 1) in the panels' order of event types.
DAY_SEARCH_COLOURS = {190: 0xFF2A2F38, 191: 0xFFE8A33D, 192: 0xFFE4E7EC, 193: 0xFFE4E7EC, 194: 0xFF6A7180,
                      218: 0xFF1B1F26, 219: 0xFFE4E7EC, 220: 0xFF4A5262,
                      231: 0xFF1B1F26, 232: 0xFFE4E7EC, 233: 0xFF4A5262}
DAY_SEARCH_BUTTONS = [(2004, 36, 20, "navigate_next"), (2008, 36, 20, "navigate_before"),
                      (2203, 56, 24, "search"), (2207, 24, 20, "refresh"), (2304, 24, 22, "add"),
                      (2308, 24, 22, "remove"), (2312, 56, 24, "search")]
# Unknown, sensor, motion, video loss, text-in, G-sensor, panic and IP camera of the default theme's list.
RESULT_ICONS = [0, 2, 3, 4, 5, 11, 1, 13]


def day_search_images(font):
    images = icon_buttons(font, DAY_SEARCH_BUTTONS)
    for number in (2200, 2201, 2202):
        images[number] = base.filled(4, PANEL_HEIGHT, (42, 47, 56, 255))
    cells = coverage(font.polygons("arrow_drop_down", 16, False), 16)
    for state in range(4):
        images[1127 + state] = pictogram_button(18, 20, state, cells)
    return images


def write_result_icons():
    base.TARGET = TARGET
    icons = base.event_images()
    base.write_strip("result_icons.bmp", [icons[index] for index in RESULT_ICONS])
    return '    <imageList id="1" file="result_icons.bmp" cx="16" cy="16" count="%d"/>' % len(RESULT_ICONS)


def panel_layouts():
    # The volume pop-up: its level bar, mute and unmute buttons.
    return [(200, 10, 8, 20, 88), (201, 8, 100, 24, 18), (202, 8, 100, 24, 18)]


def write_status_lists():
    base.TARGET = TARGET
    for list_id, on in STATUS_ON.items():
        base.write_strip("status_%d.bmp" % list_id, status_strip(on))
    return ['    <imageList id="%d" file="status_%d.bmp" cx="16" cy="16" count="4"/>' % (list_id, list_id)
            for list_id in STATUS_ON]

def menu_colours():
    """The popup menus' faces, borders and texts: normal, highlighted and disabled items."""
    face, highlight = 0xFF2A2F38, 0xFF3D6FB6
    return {115: face, 116: highlight, 117: face,
            118: face, 119: 0xFF6A94D4, 120: face,
            121: 0xFFE4E7EC, 122: 0xFFFFFFFF, 123: 0xFF7A808C}


def main():
    os.makedirs(TARGET, exist_ok=True)
    images = {}
    layouts = []
    pictograms = pictogram_images()
    for command, layout, first, label, x, y, alignment in BUTTONS:
        size = (22, 20) if first in WINDOW_BUTTONS else (BUTTON, BUTTON)
        if first in WINDOW_BUTTONS:
            for state in range(4):
                images[first + state] = base.glyph_button(size[0], size[1], state, WINDOW_BUTTONS[first])
        else:
            assert first in pictograms, "no pictogram for button %d (%s)" % (command, label)
        px, py = button_place(x, y, alignment)
        layouts.append((layout, px, py, size[0], size[1], alignment))
    images.update(pictograms)
    images.update(toggle_images(188, True))
    images.update(toggle_images(192, False))
    layouts += [(123, 0, 0, 8, 48, "left middle"), (124, 0, 0, 8, 48, "left middle")]
    images.update(frame_images())
    images[24], images[25] = bandwidth_icon(True), bandwidth_icon(False)
    images[26] = search_well()
    images.update(panel_images())
    for number, rows in images.items():
        write("main_%d.png" % number, rows)
    areas = [(1, 0, 0, WIDTH, HEIGHT), (2, 8, TOP + 4, WIDTH - 16, HEIGHT - TOP - BOTTOM - 8),
             (3, 8, 108, LEFT_PANEL - 16, HEIGHT - 108 - BOTTOM - 4), (4, 4, TOP + 4, PAGE_WIDTH, HEIGHT - TOP - 4 - BOTTOM - 2),
             (7, 12, 55, 166, 16), (9, 8, 108, LEFT_PANEL - 16, HEIGHT - 108 - BOTTOM - 4),
             (5, 780, BOTTOM_Y + 4, 16, 16), (6, 800, BOTTOM_Y, 200, BUTTON),
             (210, 8, HEIGHT - BOTTOM - 276, 0, PANEL_HEIGHT), (211, 8, HEIGHT - BOTTOM - 276, 0, PANEL_HEIGHT),
             (212, 8, HEIGHT - BOTTOM - 276, 0, PANEL_HEIGHT)] + panel_layouts()
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!-- The main program\'s theme, written by tools/make_main_theme.py. -->',
             '<lnf oem="DIVEZ11" version="1.0">', '  <constants>',
             '    <constant id="1" value="%d"/>' % LEFT_PANEL, '    <constant id="2" value="%d"/>' % RIGHT_PANEL,
             '  </constants>', '  <colors>']
    colours = dict(PANEL_COLOURS)
    colours.update({108: 0xFF101318, 109: 0xFF2A2F38, 110: 0xFF1B2B44, 111: 0xFFE4E7EC, 112: 0xFF3A4250,
               113: 0xFFE8A33D, 114: 0xFF3D6FB6, 124: 0xFFE4E7EC})
    colours.update(tree_colours())
    colours.update(menu_colours())
    colours.update(SEARCH_COLOURS)
    colours.update(DAY_SEARCH_COLOURS)
    lines += ['    <color id="%d" argb="0x%08X"/>' % item for item in sorted(colours.items())]
    lines += ['  </colors>', '  <layouts>']
    for layout, x, y, w, h in areas:
        lines.append('    <layout id="%d" x="%d" y="%d" width="%d" height="%d"/>' % (layout, x, y, w, h))
    for layout, x, y, w, h, alignment in sorted(set(layouts)):
        lines.append('    <layout id="%d" x="%d" y="%d" width="%d" height="%d" align="%s"/>' %
                     (layout, x, y, w, h, alignment))
    lines += ['  </layouts>', '  <images>', '    <image id="1" file="../callback.png"/>']
    lines += ['    <image id="%d" file="main_%d.png"/>' % (number, number) for number in sorted(images)]
    lines += ['  </images>', '  <imageLists>',
              '    <!-- The result icons are the default theme\'s event pictures in the panels\' order; the trees share its own. -->',
              write_result_icons(),
              '    <imageList id="3" file="../tree_sites.bmp" cx="16" cy="16" count="10"/>',
              '    <imageList id="4" file="../tree_favorites.bmp" cx="16" cy="16" count="6"/>']
    lines += write_status_lists()
    lines += ['  </imageLists>', '</lnf>', '']
    with open(os.path.join(TARGET, "Lnf.xml"), "w") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
