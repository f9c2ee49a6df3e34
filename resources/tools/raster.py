"""A tiny anti-aliased polygon rasteriser and PNG writer (standard library only).

Shapes are lists of closed polygons (lists of (x, y) points, y downwards).
Coverage is exact horizontally and sampled on four sub-rows vertically,
which is plenty for icons and the splash picture.
"""

import math
import struct
import zlib

SUB_ROWS = 4


def circle_points(cx, cy, r, steps=48):
    return [(cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


def ellipse_points(cx, cy, rx, ry, steps=64):
    return [(cx + rx * math.cos(2 * math.pi * i / steps), cy + ry * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


def rect_points(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def rounded_rect_points(x, y, w, h, r, steps=8):
    r = min(r, w / 2, h / 2)
    if r <= 0:
        return rect_points(x, y, w, h)
    pts = []
    corners = [(x + w - r, y + r, -90), (x + w - r, y + h - r, 0), (x + r, y + h - r, 90), (x + r, y + r, 180)]
    for cx, cy, start in corners:
        for i in range(steps + 1):
            a = math.radians(start + 90 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def signed_area(poly):
    a = 0.0
    for i in range(len(poly)):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % len(poly)]
        a += x0 * y1 - x1 * y0
    return a / 2


def stroke_polys(points, width, closed=False):
    """Polygons whose union is a polyline stroked with round joins and caps."""
    half = width / 2
    polys = []
    pts = list(points) + ([points[0]] if closed else [])
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        if length == 0:
            continue
        nx, ny = -dy / length * half, dx / length * half
        polys.append([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])
    for x, y in pts:
        polys.append(circle_points(x, y, half, 20))
    return polys


class Raster:
    """Premultiplied RGBA canvas of floats 0..1."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [0.0] * (width * height * 4)

    def fill(self, polys, colour, rule="union"):
        """colour: (r, g, b, a) 0..255, or a function (x, y) -> (r, g, b, a).
        rule: "union" (every polygon adds, orientation ignored) or "evenodd"."""
        if rule == "union":
            polys = [p if signed_area(p) >= 0 else list(reversed(p)) for p in polys]
        edges = []
        for poly in polys:
            for i in range(len(poly)):
                x0, y0 = poly[i]
                x1, y1 = poly[(i + 1) % len(poly)]
                if y0 == y1:
                    continue
                d = 1 if y1 > y0 else -1
                if y0 > y1:
                    x0, y0, x1, y1 = x1, y1, x0, y0
                edges.append((y0, y1, x0, (x1 - x0) / (y1 - y0), d))
        if not edges:
            return
        top = max(0, int(math.floor(min(e[0] for e in edges))))
        bottom = min(self.h, int(math.ceil(max(e[1] for e in edges))))
        cov = {}
        for row in range(top, bottom):
            line = [0.0] * self.w
            touched = False
            for s in range(SUB_ROWS):
                y = row + (s + 0.5) / SUB_ROWS
                xs = sorted((e[2] + (y - e[0]) * e[3], e[4]) for e in edges if e[0] <= y < e[1])
                winding = 0
                for i, (x, d) in enumerate(xs):
                    winding += d if rule == "union" else 1
                    inside = (winding != 0) if rule == "union" else (winding % 2 == 1)
                    if inside and i + 1 < len(xs):
                        touched |= self._span(line, x, xs[i + 1][0])
            if touched:
                cov[row] = line
        for row, line in cov.items():
            for x in range(self.w):
                c = line[x]
                if c <= 0:
                    continue
                r, g, b, a = colour(x + 0.5, row + 0.5) if callable(colour) else colour
                self._blend(x, row, r / 255, g / 255, b / 255, a / 255 * min(c, 1.0))

    def _span(self, line, xa, xb):
        xa, xb = max(0.0, xa), min(float(self.w), xb)
        if xb <= xa:
            return False
        share = 1.0 / SUB_ROWS
        ia, ib = int(xa), int(xb)
        if ia == ib:
            line[ia] += (xb - xa) * share
            return True
        line[ia] += (ia + 1 - xa) * share
        for i in range(ia + 1, ib):
            line[i] += share
        if ib < self.w:
            line[ib] += (xb - ib) * share
        return True

    def _blend(self, x, y, r, g, b, a):
        i = (y * self.w + x) * 4
        p = self.px
        k = 1 - a
        p[i] = r * a + p[i] * k
        p[i + 1] = g * a + p[i + 1] * k
        p[i + 2] = b * a + p[i + 2] * k
        p[i + 3] = a + p[i + 3] * k

    def png_bytes(self):
        rows = []
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                i = (y * self.w + x) * 4
                a = self.px[i + 3]
                if a <= 0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes(max(0, min(255, int(round(self.px[i + c] / a * 255)))) for c in range(3))
                row.append(max(0, min(255, int(round(a * 255)))))
            rows.append(bytes(row))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)  # 8-bit RGBA
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
