#!/usr/bin/env python3
"""Draws every picture the program embeds: the SVG icons and the PNG images in
resources/, and writes src/look/EmbeddedImages.h, which names them.

Run it after changing a drawing and commit what it writes; the build only
embeds the files, it never runs this script.

    python3 resources/tools/generate_images.py

Drawings without a view box are made of paths far from the origin: their
users scale them to fit, so only their proportions count.  Drawings with a
view box fill it.  Every drawing uses only plain fill and stroke colours, and
only paths, rectangles and circles (no text, filters or masks), so JUCE's SVG
parser draws it exactly.
"""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import raster  # noqa: E402
from raster import Raster, circle_points, rect_points, rounded_rect_points, stroke_polys  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RESOURCES = os.path.join(ROOT, "resources")
HEADER = os.path.join(ROOT, "src", "look", "EmbeddedImages.h")

# Where drawings without a view box are placed.
FAR_X, FAR_Y = 512.0, 384.0

# name, has view box, width, height, colours
SVG_TABLE = [
    ("AddChainIcon", True, 89.44, 27, ['#ade861', '#f5f5f5']),
    ("AddIcon", False, 45, 45, ['#000000']),
    ("AddPlugIcon", True, 79.66, 27.06, ['#ade861', '#f5f5f5']),
    ("alertInfoIcon", False, 78, 78, ['#000000', '#96d480']),
    ("alertQuestionIcon", False, 78, 78, ['#000000', '#92bed7']),
    ("alertWarningIcon", False, 83, 72, ['#000000', '#f14e65']),
    ("ArrowDown", False, 38, 42, ['#d2d5d8']),
    ("ArrowRight", False, 42, 38, ['#d2d5d8']),
    ("AudioCueIcon", False, 52, 52, ['#8fe954']),
    ("AudioMuteIcon", False, 30, 44, ['#000000']),
    ("AudioMuteOnIcon", False, 50, 40, ['#000000']),
    ("AudioPanelIcon", False, 60, 39, ['#ffffff']),
    ("BusWarning", True, 143.98, 126.97, ['#d55734']),
    ("ButtonControlIcon", False, 35, 35, ['#8dbf67', '#d4d4d4']),
    ("BypassIcon", False, 54, 50, ['#84c7cf', '#a7ea59']),
    ("BypassOnIcon", False, 54, 50, ['#000000']),
    ("ChainInputsIcon", False, 59, 30, ['#25a7fc', '#fccb56']),
    ("ChainOutputsIcon", False, 59, 30, ['#fccb56']),
    ("ChannelChangeIcon", False, 28, 19, ['#cccccc']),
    ("CloseIcon", False, 33, 29, ['#000000']),
    ("CommentCueIcon", False, 60, 57, ['#225b66', '#d2d5d8']),
    ("ControllerMapCueIcon", False, 42, 47, ['#000000', '#ffffff']),
    ("CueAudioStopAction", True, 54, 54, ['#d2d4d7', '#db1278']),
    ("CueCueAction", True, 58, 32, ['#b3da5c']),
    ("CueGroupIcon", False, 54, 54, ['#fccb56']),
    ("CueListSettingsIcon", False, 50, 50, ['#000000']),
    ("CueListsPanelIcon", False, 51, 51, ['#ffffff']),
    ("CueViewSetAction", True, 43, 41, ['#8ee6e8']),
    ("CueWorkSpaceChange", True, 59, 59, ['#61acec']),
    ("DeleteIcon", False, 33, 29, ['#ff0a7b']),
    ("duplicateSymbol", True, 40, 46, ['#598527', '#8fe954']),
    ("EditorIcon", False, 60, 31, ['#000000']),
    ("EditorOnIcon", False, 60, 31, ['#8fe954']),
    ("FaderControlIcon", False, 35, 35, ['#17a3a5', '#ffffff']),
    ("FadeSymbol", True, 48.28, 45.72, ['#b3da5c']),
    ("FilterIcon", False, 25, 37, ['#ffffff']),
    ("FolderIcon", True, 27, 22, ['#bda663', '#ebce7b']),
    ("GainCueIcon", False, 36, 36, ['#fccb56']),
    ("GenericCueIcon", False, 41, 42, ['#a3e757']),
    ("GlobalSnapshotCueIcon", False, 54, 54, ['#8fe954']),
    ("GlobalSnapshotsPanelIcon", False, 58, 58, ['#ffffff']),
    ("HardwareInputsIcon", False, 68, 50, ['#25a7fc', '#6f798a']),
    ("IsolateIcon", False, 46, 41, ['#000000']),
    ("KnobControlIcon", False, 36, 36, ['#fccb56']),
    ("LedOffIcon", False, 10, 10, ['#2f2f2f']),
    ("LedOnIcon", False, 10, 10, ['#8fe954']),
    ("MapEditorIcon", False, 58, 22, ['#25a7fc']),
    ("MarkerEnd", True, 35, 65, ['#ca0088']),
    ("MarkerPlay", True, 35, 65, ['#61acec']),
    ("MarkerStart", True, 35, 65, ['#99eb3f']),
    ("MidiIndicatorIcon", False, 34, 34, ['#000000']),
    ("MidiIndicatorOnIcon", False, 34, 34, ['#25a7fc']),
    ("MidiMuteCueIcon", False, 40, 40, ['#6f798a', '#ff0a7b', '#ffffff']),
    ("MidiMuteIcon", False, 48, 48, ['#000000']),
    ("MidiMuteOnIcon", False, 48, 48, ['#000000']),
    ("MidiPanelIcon", False, 55, 55, ['#ffffff']),
    ("MidiPatchCueIcon", False, 40, 45, ['#29aae1', '#6f798a', '#ffffff']),
    ("MidiSendCueIcon", False, 47, 40, ['#6f798a', '#99eb3f', '#ffffff']),
    ("MidiSyncIcon", False, 42, 42, ['#000000']),
    ("NavigatorPanelIcon", False, 54, 35, ['#ffffff']),
    ("OptionsIcon", False, 19, 19, ['#000000']),
    ("OutputSymbol", True, 76, 53, ['#717888', '#fca525']),
    ("PanelCloseIcon", False, 33, 29, ['#ffffff']),
    ("PlugFormatAU", True, 78, 36, ['#3f4048', '#fca525']),
    ("PlugFormatVST2", True, 78, 36, ['#29aae1', '#3f4048']),
    ("PlugFormatVST3", True, 78, 36, ['#3f4048', '#99eb3f']),
    ("PluginSnapshotCueIcon", False, 55, 41, ['#4fc4f6']),
    ("PluginStateCueIcon", False, 54, 50, ['#84c7cf', '#a7ea59']),
    ("PlugPresetsPanel", True, 53.84, 55.84, ['#ffffff']),
    ("PlugSnapshotPanel", True, 56, 42, ['#ffffff']),
    ("PlussSymbolGreen", True, 45, 44.91, ['#99eb3f']),
    ("PowerIcon", False, 47, 47, ['#000000']),
    ("QuickAssignIcon", False, 49, 26, ['#25a7fc']),
    ("RecallIcon", True, 48, 40, ['#99eb3f']),
    ("RenameIcon", False, 47, 35, ['#000000']),
    ("ReturnToZeroIcon", False, 43, 35, ['#ebebeb']),
    ("RouteCueIcon", False, 33, 35, ['#ffffff']),
    ("SaveIcon", False, 52, 55, ['#000000', '#379bc0', '#8fe954']),
    ("soloPFL", True, 18, 29.59, ['#000000']),
    ("TapTempoIcon", False, 47, 24, ['#a3d39c']),
    ("TapTempoOnIcon", False, 47, 24, ['#000000']),
    ("TempoCueIcon", False, 32, 41, ['#d2d5d8', '#fccb56']),
    ("TimeIcon", False, 42, 42, ['#000000']),
    ("TransportPanelIcon", False, 44, 44, ['#ffffff']),
    ("TransportPlay", True, 31, 35, ['#99eb3f']),
    ("TransportStop", False, 31, 40, ['#ff0a7b']),
    ("TransposeIcon", False, 21, 19, ['#cccccc']),
    ("UpdateIcon", True, 37, 41, ['#29aae1']),
    ("WorkspacesPanelIcon", False, 56, 56, ['#ffffff']),
    ("ZoomMinus", True, 31, 6, ['#ade861']),
    ("ZoomPlus", True, 32.47, 32.94, ['#ade861']),
]

# name, width, height
PNG_TABLE = [
    ("AddDeviceImage", 21, 21),
    ("AddDeviceOverImage", 21, 21),
    ("DoubleArrowLeft", 14, 10),
    ("DoubleArrowRight", 14, 10),
    ("folderClosedImage", 14, 12),
    ("folderOpenImage", 14, 12),
    ("RemoveDeviceImage", 21, 21),
    ("RemoveDeviceOverImage", 21, 21),
    ("SplashImage", 585, 316),
    ("TickImage", 13, 13),
    ("titleBarCloseImage", 16, 14),
    ("titleBarMaximiseImage", 16, 14),
    ("titleBarMinimiseImage", 16, 14),
    ("titleBarRestoreImage", 16, 14),
    ("TriangleDown", 14, 15),
    ("TriangleRight", 14, 15),
]

# ---------------------------------------------------------------------------
# A stroke font for the few letters the pictures need: each glyph is a list of
# polylines on a grid 4 wide and 6 high (y downwards), and an advance.

GLYPHS = {
    "A": ([[(0, 6), (2, 0), (4, 6)], [(0.7, 4), (3.3, 4)]], 4),
    "C": ([[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5)]], 4),
    "E": ([[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]], 4),
    "G": ([[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3), (2.2, 3)]], 4),
    "H": ([[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]], 4),
    "I": ([[(0, 0), (0, 6)]], 0),
    "L": ([[(0, 0), (0, 6), (4, 6)]], 4),
    "N": ([[(0, 6), (0, 0), (4, 6), (4, 0)]], 4),
    "O": ([[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]], 4),
    "P": ([[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)]], 4),
    "R": ([[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)], [(2, 3), (4, 6)]], 4),
    "S": ([[(4, 1), (3, 0), (1, 0), (0, 1), (0, 2), (1, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]], 4),
    "T": ([[(0, 0), (4, 0)], [(2, 0), (2, 6)]], 4),
    "U": ([[(0, 0), (0, 5), (1, 6), (3, 6), (4, 5), (4, 0)]], 4),
    "V": ([[(0, 0), (2, 6), (4, 0)]], 4),
    "2": ([[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (0, 6), (4, 6)]], 4),
    "3": ([[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1.6, 3)], [(3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]], 4),
    "-": ([[(0.5, 3), (3.5, 3)]], 4),
    " ": ([], 2),
}


def text_polylines(text, x, y, height, spacing=1.6):
    """Polylines of a text whose cap height is height, starting at (x, y)."""
    scale = height / 6.0
    lines = []
    cursor = x
    for ch in text:
        strokes, advance = GLYPHS[ch]
        for stroke in strokes:
            lines.append([(cursor + px * scale, y + py * scale) for px, py in stroke])
        cursor += (advance + spacing) * scale
    return lines, cursor - spacing * scale - x


def text_width(text, height, spacing=1.6):
    return text_polylines(text, 0, 0, height, spacing)[1]


# ---------------------------------------------------------------------------
# SVG drawings


def num(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def arc_points(cx, cy, r, a0, a1, steps=None):
    """Points on a circle from angle a0 to a1 in degrees (clockwise on screen)."""
    steps = steps or max(4, int(abs(a1 - a0) / 7.5))
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


class Drawing:
    def __init__(self, name, has_view_box, w, h):
        self.name, self.has_view_box, self.w, self.h = name, has_view_box, w, h
        self.ox, self.oy = (0.0, 0.0) if has_view_box else (FAR_X, FAR_Y)
        self.elements = []
        self.colours = set()
        self.box = [math.inf, math.inf, -math.inf, -math.inf]

    # bounds are tracked in design coordinates
    def _grow(self, x0, y0, x1, y1):
        b = self.box
        b[0], b[1], b[2], b[3] = min(b[0], x0), min(b[1], y0), max(b[2], x1), max(b[3], y1)

    def _grow_points(self, pts, pad=0.0):
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self._grow(min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)

    def _p(self, x, y):
        return "%s %s" % (num(x + self.ox), num(y + self.oy))

    # path data pieces
    def d_poly(self, pts, close=True):
        self._grow_points(pts)
        return "M" + " L".join(self._p(x, y) for x, y in pts) + (" Z" if close else "")

    def d_circle(self, cx, cy, r):
        self._grow(cx - r, cy - r, cx + r, cy + r)
        return "M%s A%s %s 0 1 0 %s A%s %s 0 1 0 %s Z" % (
            self._p(cx - r, cy), num(r), num(r), self._p(cx + r, cy), num(r), num(r), self._p(cx - r, cy))

    def d_rrect(self, x, y, w, h, r):
        if r <= 0:
            return self.d_poly(rect_points(x, y, w, h))
        self._grow(x, y, x + w, y + h)
        r = min(r, w / 2, h / 2)
        a = "A%s %s 0 0 1 " % (num(r), num(r))
        return ("M%s L%s %s%s L%s %s%s L%s %s%s L%s %s%s Z" % (
            self._p(x + r, y), self._p(x + w - r, y), a, self._p(x + w, y + r),
            self._p(x + w, y + h - r), a, self._p(x + w - r, y + h),
            self._p(x + r, y + h), a, self._p(x, y + h - r),
            self._p(x, y + r), a, self._p(x + r, y)))

    def _add(self, element, fill=None, stroke=None):
        for c in (fill, stroke):
            if c:
                self.colours.add(c)
        self.elements.append(element)

    # shapes
    def path(self, parts, fill, evenodd=False):
        rule = ' fill-rule="evenodd"' if evenodd else ""
        self._add('<path d="%s" fill="%s"%s/>' % (" ".join(parts), fill, rule), fill=fill)

    def poly(self, pts, fill):
        self.path([self.d_poly(pts)], fill)

    def rect(self, x, y, w, h, fill, r=0):
        self._grow(x, y, x + w, y + h)
        rx = ' rx="%s"' % num(r) if r > 0 else ""
        self._add('<rect x="%s" y="%s" width="%s" height="%s"%s fill="%s"/>' % (
            num(x + self.ox), num(y + self.oy), num(w), num(h), rx, fill), fill=fill)

    def circle(self, cx, cy, r, fill):
        self._grow(cx - r, cy - r, cx + r, cy + r)
        self._add('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (
            num(cx + self.ox), num(cy + self.oy), num(r), fill), fill=fill)

    def ring(self, cx, cy, r_out, r_in, fill):
        self.path([self.d_circle(cx, cy, r_out), self.d_circle(cx, cy, r_in)], fill, evenodd=True)

    def stroke(self, pts, colour, width, closed=False, cap="round"):
        self._grow_points(pts, width / 2)
        self._add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="%s" '
                  'stroke-linejoin="round"/>' % (self.d_poly(pts, closed), colour, num(width), cap), stroke=colour)

    def text(self, text, x, y, height, colour, width):
        lines, _ = text_polylines(text, x, y, height)
        for line in lines:
            self.stroke(line, colour, width)

    def svg(self):
        head = '<?xml version="1.0" encoding="UTF-8"?>\n'
        if self.has_view_box:
            head += ('<svg xmlns="http://www.w3.org/2000/svg" version="1.1" id="%s" viewBox="0 0 %s %s">\n'
                     % (self.name, num(self.w), num(self.h)))
        else:
            head += '<svg xmlns="http://www.w3.org/2000/svg" version="1.1">\n'
        return head + "".join("  %s\n" % e for e in self.elements) + "</svg>\n"


DESIGNS = {}


def design(fn):
    DESIGNS[fn.__name__] = fn
    return fn


# -- shared motifs ---------------------------------------------------------

def plus_disc(d, cx, cy, r, disc, mark):
    d.circle(cx, cy, r, disc)
    t = r * 0.24
    d.rect(cx - r * 0.55, cy - t / 2, r * 1.1, t, mark)
    d.rect(cx - t / 2, cy - r * 0.55, t, r * 1.1, mark)


def speaker(d, x, y, w, h, fill):
    """A loudspeaker: a box and a cone, filling (x, y, w, h)."""
    box_w = w * 0.38
    d.poly([(x, y + h * 0.32), (x + box_w, y + h * 0.32), (x + w, y), (x + w, y + h),
            (x + box_w, y + h * 0.68), (x, y + h * 0.68)], fill)


def x_mark(d, x, y, w, h, colour, width):
    p = width / 2
    d.stroke([(x + p, y + p), (x + w - p, y + h - p)], colour, width)
    d.stroke([(x + p, y + h - p), (x + w - p, y + p)], colour, width)


def din_socket_holes(d, cx, cy, r):
    """Subpaths of a five-pin socket's pins and key notch, to cut from a disc."""
    parts = []
    for a in (180, 225, 270, 315, 0):
        rad = math.radians(a)
        parts.append(d.d_circle(cx + r * 0.55 * math.cos(rad), cy - r * 0.55 * math.sin(rad), r * 0.12))
    parts.append(d.d_poly(rect_points(cx - r * 0.12, cy + r * 0.62, r * 0.24, r * 0.22)))
    return parts


def din_socket(d, cx, cy, r, fill):
    d.path([d.d_circle(cx, cy, r)] + din_socket_holes(d, cx, cy, r), fill, evenodd=True)


def din_pins(d, cx, cy, r, fill):
    for a in (180, 225, 270, 315, 0):
        rad = math.radians(a)
        d.circle(cx + r * 0.55 * math.cos(rad), cy - r * 0.55 * math.sin(rad), r * 0.12, fill)


def camera(d, w, h, fill, top=0.0):
    bump = h * 0.22
    d.path([d.d_rrect(0, top + bump, w, h - bump - top, h * 0.12),
            d.d_circle(w / 2, top + bump + (h - bump - top) / 2, (h - bump - top) * 0.3)], fill, evenodd=True)
    d.poly([(w * 0.3, top), (w * 0.7, top), (w * 0.76, top + bump + 0.5), (w * 0.24, top + bump + 0.5)], fill)
    d.circle(w / 2, top + bump + (h - bump - top) / 2, (h - bump - top) * 0.17, fill)


def arrow_right(d, x, y, w, h, fill, shaft=0.3):
    head = min(w * 0.45, h * 0.7)
    d.rect(x, y + h * (0.5 - shaft / 2), w - head + 0.5, h * shaft, fill)
    d.poly([(x + w - head, y), (x + w, y + h / 2), (x + w - head, y + h)], fill)


# -- the drawings ------------------------------------------------------------

@design
def AddChainIcon(d):
    plus_disc(d, 13.5, 13.5, 13.5, "#ade861", "#f5f5f5")
    d.stroke(rounded_rect_points(33.5, 6.5, 30, 14, 7), "#f5f5f5", 3, closed=True)
    d.stroke(rounded_rect_points(57.94, 6.5, 30, 14, 7), "#f5f5f5", 3, closed=True)


@design
def AddIcon(d):
    d.rect(0, 17.5, 45, 10, "#000000", 2)
    d.rect(17.5, 0, 10, 45, "#000000", 2)


@design
def AddPlugIcon(d):
    plus_disc(d, 13.53, 13.53, 13.53, "#ade861", "#f5f5f5")
    d.rect(32, 12, 9, 3, "#f5f5f5")
    d.rect(40, 5, 26, 17, "#f5f5f5", 3)
    d.rect(65, 8.5, 14.66, 3, "#f5f5f5")
    d.rect(65, 15.5, 14.66, 3, "#f5f5f5")


@design
def alertInfoIcon(d):
    d.circle(39, 39, 39, "#96d480")
    d.circle(39, 20, 5.5, "#000000")
    d.rect(34, 30, 10, 30, "#000000", 2)
    d.rect(30, 56, 18, 5, "#000000", 1)


@design
def alertQuestionIcon(d):
    d.circle(39, 39, 39, "#92bed7")
    d.stroke(arc_points(39, 28, 11, 190, 400) + [(39, 43), (39, 47)], "#000000", 8)
    d.circle(39, 59, 5.5, "#000000")


@design
def alertWarningIcon(d):
    d.poly([(0, 72), (41.5, 0), (83, 72)], "#f14e65")
    d.poly([(37.5, 22), (45.5, 22), (43.8, 50), (39.2, 50)], "#000000")
    d.circle(41.5, 59, 4.5, "#000000")


@design
def ArrowDown(d):
    d.rect(13, 0, 12, 22, "#d2d5d8")
    d.poly([(0, 20), (38, 20), (19, 42)], "#d2d5d8")


@design
def ArrowRight(d):
    d.rect(0, 13, 22, 12, "#d2d5d8")
    d.poly([(20, 0), (42, 19), (20, 38)], "#d2d5d8")


@design
def AudioCueIcon(d):
    speaker(d, 0, 0, 26, 52, "#8fe954")
    d.stroke(arc_points(26, 26, 11, -50, 50), "#8fe954", 4)
    d.stroke(arc_points(26, 26, 22, -55, 55), "#8fe954", 4)


@design
def AudioMuteIcon(d):
    speaker(d, 0, 0, 30, 44, "#000000")


@design
def AudioMuteOnIcon(d):
    speaker(d, 0, 0, 27, 40, "#000000")
    x_mark(d, 31, 10, 19, 20, "#000000", 4)


@design
def AudioPanelIcon(d):
    heights = [12, 24, 39, 28, 18, 33, 22, 10]
    bar, gap = 5.5, (60 - 8 * 5.5) / 7
    for i, h in enumerate(heights):
        d.rect(i * (bar + gap), (39 - h) / 2, bar, h, "#ffffff", 2)


@design
def BusWarning(d):
    w, h = 143.98, 126.97
    cx = w / 2
    d.path([d.d_poly([(0, h), (cx, 0), (w, h)]),
            d.d_poly([(cx - 9, 38), (cx + 9, 38), (cx + 5, 88), (cx - 5, 88)]),
            d.d_circle(cx, 105, 9)], "#d55734", evenodd=True)


@design
def ButtonControlIcon(d):
    d.rect(0, 0, 35, 35, "#d4d4d4", 6)
    d.circle(17.5, 17.5, 10, "#8dbf67")


@design
def BypassIcon(d):
    d.rect(15, 14, 24, 36, "#a7ea59", 3)
    d.stroke([(2, 24), (10, 24), (10, 2), (44, 2), (44, 24), (52, 24)], "#84c7cf", 4)


@design
def BypassOnIcon(d):
    d.rect(15, 14, 24, 36, "#000000", 3)
    d.stroke([(2, 24), (10, 24), (10, 2), (44, 2), (44, 24), (52, 24)], "#000000", 4)


@design
def ChainInputsIcon(d):
    d.rect(29, 0, 30, 30, "#fccb56", 4)
    arrow_right(d, 0, 3, 27, 24, "#25a7fc")


@design
def ChainOutputsIcon(d):
    d.rect(0, 0, 30, 30, "#fccb56", 4)
    arrow_right(d, 32, 3, 27, 24, "#fccb56")


@design
def ChannelChangeIcon(d):
    d.rect(0, 3, 20, 3, "#cccccc")
    d.poly([(19, 0), (28, 4.5), (19, 9)], "#cccccc")
    d.rect(8, 13, 20, 3, "#cccccc")
    d.poly([(9, 10), (0, 14.5), (9, 19)], "#cccccc")


@design
def CloseIcon(d):
    x_mark(d, 0, 0, 33, 29, "#000000", 6)


@design
def CommentCueIcon(d):
    d.rect(0, 0, 60, 44, "#225b66", 8)
    d.poly([(12, 43), (28, 43), (8, 57)], "#225b66")
    for y, w in ((11, 40), (20, 40), (29, 26)):
        d.rect(10, y, w, 5, "#d2d5d8", 2)


@design
def ControllerMapCueIcon(d):
    d.rect(0, 0, 42, 47, "#000000", 5)
    d.circle(12, 12, 5.5, "#ffffff")
    d.circle(30, 12, 5.5, "#ffffff")
    d.rect(10.5, 23, 3, 18, "#ffffff")
    d.rect(28.5, 23, 3, 18, "#ffffff")
    d.rect(7, 30, 10, 4, "#ffffff", 1)
    d.rect(25, 26, 10, 4, "#ffffff", 1)


@design
def CueAudioStopAction(d):
    speaker(d, 0, 0, 26, 42, "#d2d4d7")
    d.rect(30, 30, 24, 24, "#db1278", 3)


@design
def CueCueAction(d):
    d.poly([(0, 0), (26, 16), (0, 32)], "#b3da5c")
    d.poly([(25, 0), (51, 16), (25, 32)], "#b3da5c")
    d.rect(52, 0, 6, 32, "#b3da5c", 1)


@design
def CueGroupIcon(d):
    d.rect(0, 0, 54, 14, "#fccb56", 3)
    d.rect(0, 13, 5, 41, "#fccb56")
    d.rect(10, 20, 44, 14, "#fccb56", 3)
    d.rect(10, 40, 44, 14, "#fccb56", 3)


@design
def CueListSettingsIcon(d):
    teeth = 8
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * (i + 0.5) / (teeth * 4)
        r = 25 if (i % 4) in (0, 1) else 19
        pts.append((25 + r * math.cos(a), 25 + r * math.sin(a)))
    d.path([d.d_poly(pts), d.d_circle(25, 25, 8)], "#000000", evenodd=True)


@design
def CueListsPanelIcon(d):
    for y in (0, 20.5, 41):
        d.rect(0, y, 10, 10, "#ffffff", 2)
        d.rect(15, y + 2, 36, 6, "#ffffff", 2)


@design
def CueViewSetAction(d):
    d.path([d.d_poly(rect_points(0, 0, 30, 26)), d.d_poly(rect_points(3, 7, 24, 16))], "#8ee6e8", evenodd=True)
    d.path([d.d_poly(rect_points(13, 15, 30, 26)), d.d_poly(rect_points(16, 22, 24, 16))], "#8ee6e8",
           evenodd=True)
    d.rect(17, 23, 22, 14, "#8ee6e8")


@design
def CueWorkSpaceChange(d):
    for x in (0, 32):
        for y in (0, 32):
            d.rect(x, y, 27, 27, "#61acec", 3)


@design
def DeleteIcon(d):
    d.rect(12, 0, 9, 4, "#ff0a7b", 1)
    d.rect(0, 3, 33, 4, "#ff0a7b", 1)
    d.path([d.d_poly([(4, 8), (29, 8), (26.5, 29), (6.5, 29)]),
            d.d_poly(rect_points(10, 12, 3, 13)), d.d_poly(rect_points(20, 12, 3, 13))],
           "#ff0a7b", evenodd=True)


@design
def duplicateSymbol(d):
    d.rect(0, 0, 28, 34, "#598527", 3)
    d.rect(12, 12, 28, 34, "#8fe954", 3)


def editor(d, fill):
    d.path([d.d_rrect(0, 0, 60, 31, 3), d.d_poly(rect_points(4, 8, 52, 19))], fill, evenodd=True)
    d.circle(16, 17.5, 5, fill)
    d.circle(30, 17.5, 5, fill)
    d.rect(43, 11, 3, 13, fill)
    d.rect(40, 15, 9, 4, fill)


@design
def EditorIcon(d):
    editor(d, "#000000")


@design
def EditorOnIcon(d):
    editor(d, "#8fe954")


@design
def FaderControlIcon(d):
    d.rect(0, 0, 35, 35, "#17a3a5", 6)
    d.rect(16, 5, 3, 25, "#ffffff")
    d.rect(10, 14, 15, 7, "#ffffff", 1.5)


@design
def FadeSymbol(d):
    w, h = 48.28, 45.72
    curve = [(w * t, h * (1 - math.sqrt(t))) for t in [i / 16 for i in range(17)]]
    d.poly(curve + [(w, h), (0, h)], "#b3da5c")


@design
def FilterIcon(d):
    d.poly([(0, 0), (25, 0), (15, 15), (15, 37), (10, 33), (10, 15)], "#ffffff")


@design
def FolderIcon(d):
    d.poly([(0, 0), (10, 0), (12.5, 3), (27, 3), (27, 22), (0, 22)], "#bda663")
    d.poly([(2.5, 8), (27, 8), (25, 22), (0, 22)], "#ebce7b")


@design
def GainCueIcon(d):
    bar = 5.6
    gap = (36 - 5 * bar) / 4
    for i in range(5):
        h = 36 * (i + 1) / 5
        d.rect(i * (bar + gap), 36 - h, bar, h, "#fccb56", 1)


@design
def GenericCueIcon(d):
    d.path([d.d_rrect(0, 0, 41, 42, 8), d.d_rrect(5, 5, 31, 32, 4)], "#a3e757", evenodd=True)
    d.poly([(15, 12), (29, 21), (15, 30)], "#a3e757")


@design
def GlobalSnapshotCueIcon(d):
    camera(d, 54, 54, "#8fe954", top=0)


@design
def GlobalSnapshotsPanelIcon(d):
    d.ring(29, 29, 29, 25, "#ffffff")
    d.path([d.d_poly(raster.ellipse_points(29, 29, 13, 27)), d.d_poly(raster.ellipse_points(29, 29, 9.5, 25))],
           "#ffffff", evenodd=True)
    d.rect(27, 2, 4, 54, "#ffffff")
    d.rect(2, 27, 54, 4, "#ffffff")
    d.rect(6, 13, 46, 3, "#ffffff")
    d.rect(6, 42, 46, 3, "#ffffff")


@design
def HardwareInputsIcon(d):
    d.rect(28, 0, 40, 50, "#6f798a", 4)
    d.circle(48, 15, 6, "#25a7fc")
    d.circle(48, 35, 6, "#25a7fc")
    arrow_right(d, 0, 12, 27, 26, "#25a7fc")


@design
def IsolateIcon(d):
    d.stroke(arc_points(23, 16.5, 14, 180, 360) + [(37, 22)], "#000000", 5, cap="butt")
    d.stroke([(9, 22), (9, 16.5)], "#000000", 5, cap="butt")
    d.path([d.d_rrect(0, 18, 46, 23, 3), d.d_circle(23, 27, 3.5), d.d_poly(rect_points(21.5, 28, 3, 7))],
           "#000000", evenodd=True)


@design
def KnobControlIcon(d):
    d.ring(18, 18, 18, 14, "#fccb56")
    d.circle(18, 18, 10, "#fccb56")
    d.rect(16.5, 4, 3, 9, "#fccb56")


@design
def LedOffIcon(d):
    d.circle(5, 5, 5, "#2f2f2f")


@design
def LedOnIcon(d):
    d.circle(5, 5, 5, "#8fe954")


@design
def MapEditorIcon(d):
    pts = [(6, 16), (29, 6), (52, 16)]
    d.stroke(pts, "#25a7fc", 3)
    for x, y in pts:
        d.circle(x, y, 6, "#25a7fc")


def marker_stem(d, x, fill):
    d.rect(x, 0, 4, 65, fill)


@design
def MarkerEnd(d):
    marker_stem(d, 31, "#ca0088")
    d.poly([(0, 0), (35, 0), (35, 42), (0, 28)], "#ca0088")


@design
def MarkerPlay(d):
    d.poly([(0, 0), (35, 0), (17.5, 30)], "#61acec")
    marker_stem(d, 15.5, "#61acec")


@design
def MarkerStart(d):
    marker_stem(d, 0, "#99eb3f")
    d.poly([(0, 0), (35, 0), (35, 28), (0, 42)], "#99eb3f")


@design
def MidiIndicatorIcon(d):
    din_socket(d, 17, 17, 17, "#000000")


@design
def MidiIndicatorOnIcon(d):
    din_socket(d, 17, 17, 17, "#25a7fc")


@design
def MidiMuteCueIcon(d):
    d.circle(20, 20, 20, "#6f798a")
    din_pins(d, 20, 20, 20, "#ffffff")
    d.stroke([(7, 7), (33, 33)], "#ff0a7b", 5)


@design
def MidiMuteIcon(d):
    d.ring(24, 24, 24, 20, "#000000")
    din_pins(d, 24, 24, 24, "#000000")
    d.rect(22, 37, 4, 5, "#000000")


@design
def MidiMuteOnIcon(d):
    din_socket(d, 24, 24, 24, "#000000")


@design
def MidiPanelIcon(d):
    d.ring(27.5, 27.5, 27.5, 23, "#ffffff")
    din_pins(d, 27.5, 27.5, 27.5, "#ffffff")
    d.rect(25.5, 42, 4, 6, "#ffffff")


@design
def MidiPatchCueIcon(d):
    d.rect(0, 0, 40, 45, "#6f798a", 5)
    for x, y in ((10, 10), (30, 10), (10, 35), (30, 35)):
        d.circle(x, y, 4.5, "#ffffff")
    d.stroke([(10, 10), (14, 24), (26, 22), (30, 35)], "#29aae1", 3)


@design
def MidiSendCueIcon(d):
    d.circle(20, 20, 20, "#6f798a")
    din_pins(d, 20, 20, 20, "#ffffff")
    arrow_right(d, 30, 8, 17, 24, "#99eb3f", shaft=0.35)


def arc_arrow(d, cx, cy, r, a0, a1, colour, width, head=6.0):
    """An arc drawn clockwise from a0 to a1 with an arrow head at its end."""
    pts = arc_points(cx, cy, r, a0, a1)
    d.stroke(pts, colour, width)
    ex, ey = pts[-1]
    a = math.radians(a1)
    tx, ty = -math.sin(a), math.cos(a)
    nx, ny = math.cos(a), math.sin(a)
    d.poly([(ex + nx * head * 0.85, ey + ny * head * 0.85), (ex + tx * head, ey + ty * head),
            (ex - nx * head * 0.85, ey - ny * head * 0.85)], colour)


@design
def MidiSyncIcon(d):
    arc_arrow(d, 21, 21, 18.5, 200, 330, "#000000", 5)
    arc_arrow(d, 21, 21, 18.5, 20, 150, "#000000", 5)


@design
def NavigatorPanelIcon(d):
    d.rect(0, 0, 16, 10, "#ffffff", 2)
    d.rect(6.5, 9, 3, 22, "#ffffff")
    d.rect(6.5, 16, 14, 3, "#ffffff")
    d.rect(6.5, 28.5, 33, 3, "#ffffff")
    d.rect(19, 12.5, 16, 10, "#ffffff", 2)
    d.rect(38, 25, 16, 10, "#ffffff", 2)


@design
def OptionsIcon(d):
    for y in (0, 7.5, 15):
        d.rect(0, y, 19, 4, "#000000", 1)


@design
def OutputSymbol(d):
    d.rect(0, 0, 44, 53, "#717888", 5)
    arrow_right(d, 38, 12, 38, 29, "#fca525")


@design
def PanelCloseIcon(d):
    x_mark(d, 0, 0, 33, 29, "#ffffff", 6)


def format_badge(d, label, colour):
    d.rect(0, 0, 78, 36, "#3f4048", 6)
    height = 18
    width = text_width(label, height)
    d.text(label, (78 - width) / 2, 9, height, colour, 3.2)


@design
def PlugFormatAU(d):
    format_badge(d, "AU", "#fca525")


@design
def PlugFormatVST2(d):
    format_badge(d, "VST", "#29aae1")


@design
def PlugFormatVST3(d):
    format_badge(d, "VST3", "#99eb3f")


@design
def PluginSnapshotCueIcon(d):
    camera(d, 55, 41, "#4fc4f6")


@design
def PluginStateCueIcon(d):
    # A switch: a framed track with its knob thrown to the "on" side.
    d.path([d.d_rrect(0, 0, 54, 50, 10), d.d_rrect(5, 5, 44, 40, 7)], "#84c7cf", evenodd=True)
    d.rect(12, 22, 30, 6, "#84c7cf", 3)
    d.circle(34, 25, 11, "#a7ea59")


@design
def PlugPresetsPanel(d):
    for i in range(4):
        y = i * 15.95
        d.rect(0, y, 8, 8, "#ffffff", 1.5)
        d.rect(13, y, 40.84, 8, "#ffffff", 2)


@design
def PlugSnapshotPanel(d):
    camera(d, 56, 42, "#ffffff")


@design
def PlussSymbolGreen(d):
    cx, cy, r = 22.5, 22.455, 22.455
    t = 6
    d.path([d.d_circle(cx, cy, r),
            d.d_poly([(cx - t / 2, cy - 13), (cx + t / 2, cy - 13), (cx + t / 2, cy - t / 2), (cx + 13, cy - t / 2),
                      (cx + 13, cy + t / 2), (cx + t / 2, cy + t / 2), (cx + t / 2, cy + 13), (cx - t / 2, cy + 13),
                      (cx - t / 2, cy + t / 2), (cx - 13, cy + t / 2), (cx - 13, cy - t / 2),
                      (cx - t / 2, cy - t / 2)])],
           "#99eb3f", evenodd=True)


@design
def PowerIcon(d):
    d.stroke(arc_points(23.5, 23.5, 21, -60, 240), "#000000", 5)
    d.stroke([(23.5, 2.5), (23.5, 22)], "#000000", 5)


@design
def QuickAssignIcon(d):
    d.poly([(10, 0), (24, 0), (17, 10), (28, 10), (6, 26), (12, 14), (0, 14)], "#25a7fc")
    arrow_right(d, 30, 4, 19, 18, "#25a7fc", shaft=0.35)


@design
def RecallIcon(d):
    d.stroke(arc_points(27, 21, 15, 160, 470), "#99eb3f", 6)
    d.poly([(0, 14), (22, 14), (11, 29)], "#99eb3f")


@design
def RenameIcon(d):
    d.path([d.d_rrect(0, 8, 47, 27, 3), d.d_poly(rect_points(3, 11, 41, 21))], "#000000", evenodd=True)
    d.rect(20, 0, 4, 35, "#000000")
    d.rect(15, 0, 14, 3, "#000000")
    d.rect(15, 32, 14, 3, "#000000")
    d.rect(7, 19, 9, 5, "#000000")


@design
def ReturnToZeroIcon(d):
    d.rect(0, 0, 6, 35, "#ebebeb")
    d.poly([(6, 17.5), (24.5, 0), (24.5, 35)], "#ebebeb")
    d.poly([(24.5, 17.5), (43, 0), (43, 35)], "#ebebeb")


@design
def RouteCueIcon(d):
    d.stroke([(16.5, 33), (16.5, 19)], "#ffffff", 4)
    d.stroke([(16.5, 19), (5, 7)], "#ffffff", 4)
    d.stroke([(16.5, 19), (28, 7)], "#ffffff", 4)
    d.poly([(0, 0), (11, 1), (1, 11)], "#ffffff")
    d.poly([(33, 0), (22, 1), (32, 11)], "#ffffff")


@design
def SaveIcon(d):
    d.poly([(0, 4), (4, 0), (44, 0), (52, 8), (52, 51), (48, 55), (4, 55), (0, 51)], "#379bc0")
    d.rect(11, 0, 28, 17, "#000000", 1)
    d.rect(30, 3, 6, 11, "#379bc0")
    d.rect(8, 28, 36, 27, "#8fe954", 2)


@design
def soloPFL(d):
    # "S" for solo; kept 2 pixels in from the edges so that the stroke's round
    # joins stay inside the view box.
    lines, width = text_polylines("S", 0, 0, 29.59 - 4)
    scale_x = (18 - 4) / width
    for line in lines:
        d.stroke([(2 + x * scale_x, 2 + y) for x, y in line], "#000000", 3.2)


def tap_pad(d, fill):
    d.path([d.d_rrect(0, 0, 47, 24, 5), d.d_rrect(3, 3, 41, 18, 3)], fill, evenodd=True)
    for i in range(4):
        d.rect(9 + i * 8, 8, 5, 8, fill, 1)


@design
def TapTempoIcon(d):
    tap_pad(d, "#a3d39c")


@design
def TapTempoOnIcon(d):
    tap_pad(d, "#000000")


@design
def TempoCueIcon(d):
    d.poly([(10, 0), (22, 0), (32, 41), (0, 41)], "#d2d5d8")
    d.stroke([(16, 36), (26, 7)], "#fccb56", 3.5)
    d.rect(19, 17, 8, 6, "#fccb56", 1)


@design
def TimeIcon(d):
    d.ring(21, 21, 21, 17, "#000000")
    d.rect(19.5, 8, 3, 14.5, "#000000")
    d.rect(19.5, 19.5, 12, 3, "#000000")


@design
def TransportPanelIcon(d):
    d.ring(22, 22, 22, 18, "#ffffff")
    d.poly([(16, 11), (33, 22), (16, 33)], "#ffffff")


@design
def TransportPlay(d):
    d.poly([(0, 0), (31, 17.5), (0, 35)], "#99eb3f")


@design
def TransportStop(d):
    d.rect(0, 0, 31, 40, "#ff0a7b", 4)


@design
def TransposeIcon(d):
    d.poly([(0, 8), (5.5, 0), (11, 8)], "#cccccc")
    d.rect(4, 7, 3, 12, "#cccccc")
    d.poly([(10, 11), (21, 11), (15.5, 19)], "#cccccc")
    d.rect(14, 0, 3, 12, "#cccccc")


@design
def UpdateIcon(d):
    d.path([d.d_poly([(0, 24), (4, 24), (4, 37), (33, 37), (33, 24), (37, 24), (37, 41), (0, 41)])], "#29aae1")
    d.poly([(6.5, 12), (18.5, 0), (30.5, 12)], "#29aae1")
    d.rect(15, 11, 7, 21, "#29aae1")


@design
def WorkspacesPanelIcon(d):
    d.rect(0, 0, 34, 22, "#ffffff", 2)
    d.rect(38, 0, 18, 22, "#ffffff", 2)
    d.rect(0, 26, 18, 30, "#ffffff", 2)
    d.rect(22, 26, 34, 30, "#ffffff", 2)


@design
def ZoomMinus(d):
    d.rect(0, 0, 31, 6, "#ade861", 3)


@design
def ZoomPlus(d):
    d.rect(0, 13.47, 32.47, 6, "#ade861", 2)
    d.rect(13.235, 0, 6, 32.94, "#ade861", 2)


def check_drawing(d, colours):
    x0, y0, x1, y1 = d.box
    bw, bh = x1 - x0, y1 - y0
    problems = []
    if d.has_view_box:
        if x0 < -0.01 or y0 < -0.01 or x1 > d.w + 0.01 or y1 > d.h + 0.01:
            problems.append("leaves its view box: %s" % d.box)
        if bw < 0.85 * d.w or bh < 0.85 * d.h:
            problems.append("does not fill its view box: %.1f x %.1f" % (bw, bh))
    else:
        if abs(bw - d.w) > 0.08 * d.w or abs(bh - d.h) > 0.08 * d.h:
            problems.append("is %.1f x %.1f, not about %s x %s" % (bw, bh, d.w, d.h))
    if d.colours != set(colours):
        problems.append("uses %s, not %s" % (sorted(d.colours), sorted(colours)))
    if problems:
        raise SystemExit("%s %s" % (d.name, "; ".join(problems)))


# ---------------------------------------------------------------------------
# PNG images

LIGHT = (0xd8, 0xd8, 0xd8, 255)


def rgba(hex_colour, alpha=255):
    v = int(hex_colour[1:], 16)
    return (v >> 16 & 255, v >> 8 & 255, v & 255, alpha)


def png_device(r, minus, ring, colour):
    c = rgba(colour)
    mark = [rect_points(5, 9.25, 11, 2.5)] + ([] if minus else [rect_points(9.25, 5, 2.5, 11)])
    if ring:
        r.fill([circle_points(10.5, 10.5, 10.2), circle_points(10.5, 10.5, 8.4)], c, "evenodd")
        r.fill(mark, c)
    else:
        r.fill([circle_points(10.5, 10.5, 10.2)] + mark, c, "evenodd")


def png_double_arrow(r, left):
    for x in (1, 7):
        pts = [(x, 1), (x + 6, 5), (x, 9)] if not left else [(x + 6, 1), (x, 5), (x + 6, 9)]
        for poly in stroke_polys(pts, 1.8):
            r.fill([poly], LIGHT)


def png_triangle(r, w, h, down):
    if down:
        r.fill([[(1, h * 0.25), (w - 1, h * 0.25), (w / 2, h * 0.8)]], LIGHT)
    else:
        r.fill([[(w * 0.25, 1), (w * 0.8, h / 2), (w * 0.25, h - 1)]], LIGHT)


def png_frame(r, x, y, w, h, thickness=1.2, top=2.4):
    r.fill([rect_points(x, y, w, h), rect_points(x + thickness, y + top, w - 2 * thickness, h - top - thickness)],
           LIGHT, "evenodd")


def draw_splash(r):
    w, h = r.w, r.h

    def panel(x, y):
        t = y / h
        top, bottom = (0x2c, 0x2f, 0x36), (0x12, 0x12, 0x14)
        return tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)

    r.fill([rounded_rect_points(0, 0, w, h, 18)], panel)
    r.fill([rounded_rect_points(1.5, 1.5, w - 3, h - 3, 17), rounded_rect_points(3, 3, w - 6, h - 6, 16)],
           (0x46, 0x46, 0x46, 255), "evenodd")

    title, _ = text_polylines("VELARION", 30, 38, 54, spacing=2.2)
    r.fill([p for line in title for p in stroke_polys(line, 7.5)], (0xf5, 0xf5, 0xf5, 255))
    subtitle, _ = text_polylines("LIVE PLUG-IN HOST", 32, 110, 15, spacing=2.0)
    r.fill([p for line in subtitle for p in stroke_polys(line, 2.6)], rgba("#99eb3f"))

    # a row of level bars along the bottom, inputs blue and outputs orange
    bars = 40
    for i in range(bars):
        level = 0.25 + 0.7 * abs(math.sin(i * 0.55) * math.cos(i * 0.17))
        x = 30 + i * 13.2
        top = 292 - 110 * level
        colour = rgba("#25a7fc") if i < bars // 2 else rgba("#fca525")
        r.fill([rounded_rect_points(x, top, 9, 292 - top, 2)], colour)
    r.fill([rect_points(30, 296, w - 60, 2)], (0x46, 0x46, 0x46, 255))
    r.fill([circle_points(540, 60, 22), circle_points(540, 60, 16)], rgba("#99eb3f"), "evenodd")
    r.fill([circle_points(540, 60, 7)], rgba("#ff097a"))


def draw_png(name, w, h):
    r = Raster(w, h)
    if name == "AddDeviceImage":
        png_device(r, False, False, "#99eb3f")
    elif name == "AddDeviceOverImage":
        png_device(r, False, True, "#99eb3f")
    elif name == "RemoveDeviceImage":
        png_device(r, True, False, "#ff097a")
    elif name == "RemoveDeviceOverImage":
        png_device(r, True, True, "#ff097a")
    elif name == "DoubleArrowLeft":
        png_double_arrow(r, True)
    elif name == "DoubleArrowRight":
        png_double_arrow(r, False)
    elif name == "folderClosedImage":
        png_triangle(r, w, h, False)
    elif name == "folderOpenImage":
        png_triangle(r, w, h, True)
    elif name == "TriangleDown":
        png_triangle(r, w, h, True)
    elif name == "TriangleRight":
        png_triangle(r, w, h, False)
    elif name == "TickImage":
        for poly in stroke_polys([(2, 6.8), (5.2, 10), (11, 2.6)], 2.4):
            r.fill([poly], rgba("#99eb3f"))
    elif name == "titleBarCloseImage":
        for line in ([(4, 3), (12, 11)], [(4, 11), (12, 3)]):
            for poly in stroke_polys(line, 1.8):
                r.fill([poly], LIGHT)
    elif name == "titleBarMaximiseImage":
        png_frame(r, 3, 2, 10, 10)
    elif name == "titleBarRestoreImage":
        png_frame(r, 5.5, 1.5, 8, 7)
        r.fill([rect_points(2.5, 5, 8, 7)], (0, 0, 0, 0))
        png_frame(r, 2.5, 5, 8, 7)
    elif name == "titleBarMinimiseImage":
        r.fill([rect_points(3, 10, 10, 2)], LIGHT)
    elif name == "SplashImage":
        draw_splash(r)
    else:
        raise SystemExit("no drawing for " + name)
    return r.png_bytes()


# ---------------------------------------------------------------------------

def write_header():
    lines = [
        "// Written by resources/tools/generate_images.py: edit that script, not this file.",
        "#pragma once",
        "",
        "#include <juce_gui_basics/juce_gui_basics.h>",
        "#include \"VelarionBinaryData.h\"",
        "#include <memory>",
        "",
        "/** One picture compiled into the program, under its role name. */",
        "struct EmbeddedImage",
        "{",
        "    const char* name;",
        "    const char* const* data; // the embedded bytes (refers to the binary-data constant)",
        "    int size;                // length in bytes (an SVG's terminating NUL not counted)",
        "    bool isSvg;",
        "",
        "    const void* getData() const noexcept { return *data; }",
        "",
        "    /** A new drawable of an SVG picture, owned by the caller (null for a PNG). */",
        "    std::unique_ptr<juce::Drawable> createDrawable() const;",
        "",
        "    /** A PNG picture, decoded once and then shared through JUCE's image cache. */",
        "    juce::Image getImage() const;",
        "};",
        "",
        "namespace EmbeddedImages",
        "{",
    ]
    entries = [(n, "svg") for n, *_ in SVG_TABLE] + [(n, "png") for n, *_ in PNG_TABLE]
    for name, kind in sorted(entries, key=lambda e: e[0].lower()):
        lines.append("inline constexpr EmbeddedImage %s { \"%s\", &VelarionBinaryData::%s_%s, "
                     "VelarionBinaryData::%s_%sSize, %s };"
                     % (name, name, name, kind, name, kind, "true" if kind == "svg" else "false"))
    lines += [
        "",
        "/** Every embedded picture, in the order above. */",
        "inline constexpr const EmbeddedImage* all[] = {",
    ]
    for name, _ in sorted(entries, key=lambda e: e[0].lower()):
        lines.append("    &%s," % name)
    lines += ["};", "} // namespace EmbeddedImages", ""]
    text = "\n".join(lines)
    with open(HEADER, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    names = [n for n, *_ in SVG_TABLE]
    missing = set(names) - set(DESIGNS)
    if missing or len(DESIGNS) != len(names):
        raise SystemExit("drawings missing or extra: %s" % sorted(missing ^ (set(DESIGNS) - set(names))))

    for name, has_view_box, w, h, colours in SVG_TABLE:
        d = Drawing(name, has_view_box, w, h)
        DESIGNS[name](d)
        check_drawing(d, colours)
        with open(os.path.join(RESOURCES, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(d.svg())

    only = set(sys.argv[1:])
    for name, w, h in PNG_TABLE:
        if only and name not in only:
            continue
        with open(os.path.join(RESOURCES, name + ".png"), "wb") as f:
            f.write(draw_png(name, w, h))

    write_header()
    print("%d drawings, %d bitmaps" % (len(SVG_TABLE), len(PNG_TABLE)))


if __name__ == "__main__":
    main()
