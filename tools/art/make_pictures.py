#!/usr/bin/env python3
"""Draws every picture the game loads and rasterises it into data/pictures/.

Each picture is an SVG document built by the helpers below and turned into a PNG
by rsvg-convert at its exact target size. Only the standard library is used, and
a re-run writes byte-identical files.
"""

import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT_DIR = os.path.join(ROOT, "data", "pictures")
AVATAR_SEED = 20240611


# Colour helpers.


def rgb(colour):
    colour = colour.lstrip("#")
    return tuple(int(colour[i : i + 2], 16) for i in (0, 2, 4))


def to_hex(values):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in values)


def mix(a, b, t):
    return to_hex(x + (y - x) * t for x, y in zip(rgb(a), rgb(b)))


def light(colour, t):
    return mix(colour, "#ffffff", t)


def dark(colour, t):
    return mix(colour, "#000000", t)


def num(v):
    text = "%.2f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


# SVG element helpers.


def el(tag, content=None, **attrs):
    parts = []
    for key, value in attrs.items():
        if value is None:
            continue
        name = key.rstrip("_").replace("_", "-")
        if isinstance(value, float):
            value = num(value)
        parts.append('%s="%s"' % (name, value))
    head = "<" + tag + ("" if not parts else " " + " ".join(parts))
    if content is None:
        return head + "/>"
    return head + ">" + content + "</" + tag + ">"


def g(*children, **attrs):
    return el("g", "".join(children), **attrs)


def path(d, **attrs):
    return el("path", d=d, **attrs)


def circle(cx, cy, r, **attrs):
    return el("circle", cx=float(cx), cy=float(cy), r=float(r), **attrs)


def ellipse(cx, cy, rx, ry, **attrs):
    return el("ellipse", cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), **attrs)


def pt(p):
    return num(p[0]) + " " + num(p[1])


def poly(points, close=True):
    d = "M" + " L".join(pt(p) for p in points)
    return d + (" Z" if close else "")


def rounded_poly(points, radius):
    """Polygon path whose corners are softened by quadratic curves of the given radius."""
    n = len(points)
    ins, outs = [], []
    for i in range(n):
        p = points[i]
        a = points[i - 1]
        b = points[(i + 1) % n]
        la = math.hypot(a[0] - p[0], a[1] - p[1])
        lb = math.hypot(b[0] - p[0], b[1] - p[1])
        ra = min(radius, la / 2)
        rb = min(radius, lb / 2)
        ins.append((p[0] + (a[0] - p[0]) * ra / la, p[1] + (a[1] - p[1]) * ra / la))
        outs.append((p[0] + (b[0] - p[0]) * rb / lb, p[1] + (b[1] - p[1]) * rb / lb))
    d = "M" + pt(outs[0])
    for i in list(range(1, n)) + [0]:
        d += " L" + pt(ins[i]) + " Q" + pt(points[i]) + " " + pt(outs[i])
    return d + " Z"


def rrect(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return (
        "M%s %s H%s A%s %s 0 0 1 %s %s V%s A%s %s 0 0 1 %s %s H%s A%s %s 0 0 1 %s %s V%s A%s %s 0 0 1 %s %s Z"
        % tuple(
            num(v)
            for v in (
                x + r, y, x + w - r, r, r, x + w, y + r, y + h - r, r, r, x + w - r, y + h,
                x + r, r, r, x, y + h - r, y + r, r, r, x + r, y,
            )
        )
    )


def star_points(cx, cy, outer, inner, count=5, start=-90.0):
    pts = []
    for i in range(count * 2):
        radius = outer if i % 2 == 0 else inner
        angle = math.radians(start + i * 180.0 / count)
        pts.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return pts


def sparkle(cx, cy, size, fill="#ffffff", opacity=0.95):
    """Four-pointed glint used to suggest shine."""
    s, w = size, size * 0.22
    d = "M%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(
        num(v)
        for v in (
            cx, cy - s, cx + w, cy - w, cx + s, cy, cx + w, cy + w, cx, cy + s,
            cx - w, cy + w, cx - s, cy, cx - w, cy - w, cx, cy - s,
        )
    )
    return path(d, fill=fill, opacity=opacity)


def translate_scale(cx, cy, scale, ox=None, oy=None):
    """Transform that scales about (ox, oy) and places that point at (cx, cy)."""
    ox = cx if ox is None else ox
    oy = cy if oy is None else oy
    return "translate(%s %s) scale(%s) translate(%s %s)" % (num(cx), num(cy), num(scale), num(-ox), num(-oy))


class Picture:
    """One SVG document: collects its definitions (gradients, filters, masks) with unique ids."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.defs = []
        self.count = 0

    def uid(self, prefix):
        self.count += 1
        return "%s%d" % (prefix, self.count)

    @staticmethod
    def stops(stops):
        out = []
        for stop in stops:
            offset, colour = stop[0], stop[1]
            opacity = stop[2] if len(stop) > 2 else None
            out.append(el("stop", offset=float(offset), stop_color=colour, stop_opacity=opacity))
        return "".join(out)

    def gradient(self, kind, prefix, stops, user, **geometry):
        """Adds a gradient definition and returns the fill that refers to it."""
        ident = self.uid(prefix)
        self.defs.append(
            el(
                kind,
                self.stops(stops),
                id=ident,
                **{name: None if value is None else float(value) for name, value in geometry.items()},
                gradientUnits="userSpaceOnUse" if user else None,
            )
        )
        return "url(#%s)" % ident

    def linear(self, stops, x1=0.0, y1=0.0, x2=0.0, y2=1.0, user=False):
        return self.gradient("linearGradient", "lg", stops, user, x1=x1, y1=y1, x2=x2, y2=y2)

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False):
        return self.gradient("radialGradient", "rg", stops, user, cx=cx, cy=cy, r=r, fx=fx, fy=fy)

    def shade(self, base, lift=0.3, drop=0.22):
        """Body fill lit from the top-left."""
        return self.linear([(0, light(base, lift)), (1, dark(base, drop))], 0.15, 0.0, 0.85, 1.0)

    def drop_shadow(self, dx, dy, blur, opacity, colour="#1d1424"):
        ident = self.uid("ds")
        self.defs.append(
            el(
                "filter",
                el("feGaussianBlur", in_="SourceAlpha", stdDeviation=float(blur))
                + el("feOffset", dx=float(dx), dy=float(dy), result="blurred")
                + el("feFlood", flood_color=colour, flood_opacity=float(opacity))
                + el("feComposite", in2="blurred", operator="in", result="shadow")
                + el("feMerge", el("feMergeNode", in_="shadow") + el("feMergeNode", in_="SourceGraphic")),
                id=ident,
                filterUnits="userSpaceOnUse",
                x=str(-self.width // 4),
                y=str(-self.height // 4),
                width=str(self.width * 3 // 2),
                height=str(self.height * 3 // 2),
                color_interpolation_filters="sRGB",
            )
        )
        return "url(#%s)" % ident

    def blur(self, deviation):
        ident = self.uid("bl")
        self.defs.append(
            el(
                "filter",
                el("feGaussianBlur", stdDeviation=float(deviation)),
                id=ident,
                filterUnits="userSpaceOnUse",
                x=str(-self.width // 4),
                y=str(-self.height // 4),
                width=str(self.width * 3 // 2),
                height=str(self.height * 3 // 2),
            )
        )
        return "url(#%s)" % ident

    def clip(self, content):
        ident = self.uid("cp")
        self.defs.append(el("clipPath", content, id=ident))
        return "url(#%s)" % ident

    def mask(self, content):
        """Luminance mask over the whole canvas: white keeps, black cuts."""
        ident = self.uid("mk")
        full = el("rect", x="0", y="0", width=str(self.width), height=str(self.height), fill="#ffffff")
        self.defs.append(
            el(
                "mask",
                full + content,
                id=ident,
                maskUnits="userSpaceOnUse",
                x="0",
                y="0",
                width=str(self.width),
                height=str(self.height),
            )
        )
        return "url(#%s)" % ident

    def pattern(self, width, height, content, transform=None):
        ident = self.uid("pt")
        self.defs.append(
            el(
                "pattern",
                content,
                id=ident,
                patternUnits="userSpaceOnUse",
                width=float(width),
                height=float(height),
                patternTransform=transform,
            )
        )
        return "url(#%s)" % ident

    def document(self, body):
        return (
            '<?xml version="1.0" encoding="UTF-8"?>\n'
            + '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            % (self.width, self.height, self.width, self.height)
            + el("defs", "".join(self.defs))
            + body
            + "</svg>\n"
        )


def solid(p, d, base, stroke_width, lift=0.3, drop=0.22, outline=0.45, **attrs):
    """A shaded body with a darker outline of its own hue."""
    return path(
        d,
        fill=p.shade(base, lift, drop),
        stroke=dark(base, outline),
        stroke_width=float(stroke_width),
        stroke_linejoin="round",
        stroke_linecap="round",
        **attrs
    )


def contact_shadow(p, cx, cy, rx, ry, opacity=0.3, blur=None):
    return ellipse(cx, cy, rx, ry, fill="#1d1424", opacity=float(opacity), filter=p.blur(blur or ry * 0.6))


# Tile icons for corners, decks, taxes and utilities: 256 x 256, full colour, lit from the top-left.

TILE = 256
SW = 6.0  # outline weight on the 256 icons


def tile_go(p):
    red = "#e4463b"
    arrow = [(78, 98), (136, 98), (136, 54), (224, 128), (136, 202), (136, 158), (78, 158)]
    d = rounded_poly(arrow, 10)
    lower = p.clip(path(d))
    lines = []
    for y, x0 in ((104, 40), (128, 22), (152, 40)):
        lines.append(
            path(
                "M%s %s H%s" % (x0, y, 60),
                stroke="#c9660f",
                stroke_width=20.0,
                stroke_linecap="round",
            )
            + path("M%s %s H%s" % (x0, y, 60), stroke=p.linear([(0, "#ffd27a"), (1, "#f39a1e")], 0, 0, 1, 1),
                   stroke_width=8.0, stroke_linecap="round")
        )
    return g(
        "".join(lines),
        solid(p, d, red, SW, lift=0.28, drop=0.12),
        el("rect", x="60", y="128", width="180", height="90", fill="#5a0d12", opacity="0.16", clip_path=lower),
        path("M92 112 H146 V84", fill="none", stroke="#ffffff", stroke_width=7.0, stroke_linecap="round",
             stroke_linejoin="round", opacity="0.45"),
        path("M152 82 L196 120", fill="none", stroke="#ffffff", stroke_width=7.0, stroke_linecap="round",
             opacity="0.45"),
    )


def tile_jail(p):
    stone = "#a9a39c"
    frame = rrect(38, 40, 180, 168, 28)
    window = rrect(70, 72, 116, 104, 14)
    seams = path(
        "M38 104 H70 M186 104 H218 M38 146 H70 M186 146 H218 M96 40 V72 M160 40 V72 M128 176 V208",
        stroke=dark(stone, 0.35),
        stroke_width=3.0,
        opacity="0.55",
    )
    night = p.linear([(0, "#34466b"), (1, "#141b2c")], 0, 0, 0.4, 1)
    moon = path(
        "M158 92 A16 16 0 1 0 170 118 A13 13 0 1 1 158 92 Z",
        fill="#fff1b8",
        opacity="0.9",
    )
    metal = p.linear([(0, "#f3f5f8"), (0.45, "#b7bec9"), (1, "#5f6774")], 0, 0, 1, 0)
    bars = []
    for x in (92, 116, 140, 164):
        bars.append(el("rect", x=str(x - 6), y="66", width="12", height="116", rx="6", fill=metal,
                       stroke="#3c424c", stroke_width="3"))
    band = el("rect", x="66", y="119", width="124", height="12", rx="6",
              fill=p.linear([(0, "#eef1f5"), (1, "#69717e")], 0, 0, 0, 1), stroke="#3c424c", stroke_width="3")
    rivets = "".join(circle(x, 125, 3.2, fill="#ffffff", opacity="0.8") for x in (92, 116, 140, 164))
    sill = solid(p, rrect(26, 196, 204, 26, 10), light(stone, 0.08), SW)
    return g(
        solid(p, frame, stone, SW),
        seams,
        path(window, fill=night, stroke=dark(stone, 0.5), stroke_width=SW),
        moon,
        circle(90, 90, 2.5, fill="#ffffff", opacity="0.8"),
        circle(106, 152, 2.0, fill="#ffffff", opacity="0.6"),
        "".join(bars),
        band,
        rivets,
        sill,
        path("M56 58 Q60 48 74 46", fill="none", stroke="#ffffff", stroke_width=6.0, stroke_linecap="round",
             opacity="0.45"),
    )


def blob(p, circles, base, outline=0.5):
    """Union of circles with one outline round the whole shape (foliage, clouds)."""
    fill = p.linear([(0, light(base, 0.3)), (1, dark(base, 0.25))], 0, 0, 0.8, 1)
    rims = "".join(circle(x, y, r + SW / 2, fill=dark(base, outline)) for x, y, r in circles)
    body = "".join(circle(x, y, r - SW / 2, fill=fill) for x, y, r in circles)
    return g(rims, g(body))


def tile_rest(p):
    leaf = "#4caf50"
    wood = "#c97a3a"
    metal = "#4a505c"
    bark = "#8a5a32"
    canopy = [(122, 60, 26), (152, 44, 29), (180, 62, 24), (154, 76, 26), (126, 82, 19)]
    tree = g(
        path(rrect(144, 70, 18, 80, 6), fill=p.shade(bark), stroke=dark(bark, 0.45), stroke_width=SW),
        blob(p, canopy, leaf),
        path("M110 56 C114 44 128 36 140 36", fill="none", stroke="#ffffff", stroke_width=6.0,
             stroke_linecap="round", opacity="0.45"),
    )
    slat = p.linear([(0, light(wood, 0.3)), (1, dark(wood, 0.18))], 0, 0, 0, 1)
    edge = dark(wood, 0.5)
    frame = "M52 126 V218 M180 126 V218 M62 192 L46 218 M170 192 L186 218"
    legs = g(
        path(frame, stroke=dark(metal, 0.2), stroke_width=14.0, stroke_linecap="round"),
        path(frame, stroke=light(metal, 0.25), stroke_width=6.0, stroke_linecap="round"),
    )
    arms = path("M36 184 C36 162 50 154 68 158 M196 184 C196 162 182 154 164 158", fill="none",
                stroke=dark(metal, 0.2), stroke_width=12.0, stroke_linecap="round")
    back = "".join(
        path(rrect(30, y, 172, 20, 8), fill=slat, stroke=edge, stroke_width=4.0) for y in (118, 144)
    )
    seat = path(rrect(22, 176, 188, 22, 8), fill=slat, stroke=edge, stroke_width=4.0)
    shine = path("M40 124 H120 M40 150 H100 M32 182 H110", stroke="#ffffff", stroke_width=4.0,
                 stroke_linecap="round", opacity="0.35")
    return g(
        tree,
        contact_shadow(p, 116, 220, 96, 8, 0.22),
        legs,
        back,
        arms,
        seat,
        shine,
        transform=translate_scale(128, 128, 0.94, 120, 126),
    )


def tile_gotojail(p):
    gold = "#f0b83a"
    navy = "#2c4a8e"
    shield = (
        "M128 30 C150 46 182 50 210 44 L210 118 C210 170 174 204 128 228 C82 204 46 170 46 118 L46 44 "
        "C74 50 106 46 128 30 Z"
    )
    inner = g(path(shield, fill=p.shade(navy, 0.2, 0.25), stroke=dark(navy, 0.4), stroke_width=5.0),
              transform=translate_scale(128, 126, 0.76, 128, 128))
    star = rounded_poly(star_points(128, 126, 46, 20), 4)
    dots = "".join(
        circle(128 + 74 * math.cos(math.radians(a)), 130 + 74 * math.sin(math.radians(a)), 3.5,
               fill=light(gold, 0.5))
        for a in (-150, -120, -60, -30)
    )
    return g(
        path(shield, fill=p.linear([(0, "#ffe58f"), (0.5, gold), (1, "#b07812")], 0.1, 0, 0.9, 1),
             stroke="#7a4f0a", stroke_width=SW, stroke_linejoin="round"),
        inner,
        solid(p, star, gold, 5.0, lift=0.45, drop=0.2, outline=0.5),
        circle(128, 126, 10, fill=p.shade(navy, 0.25, 0.2), stroke=dark(gold, 0.45), stroke_width=3.0),
        dots,
        path("M62 60 C80 62 104 56 122 46", fill="none", stroke="#ffffff", stroke_width=6.0,
             stroke_linecap="round", opacity="0.5"),
        sparkle(206, 42, 14),
    )


QUESTION = "M84 98 C84 62 106 42 132 42 C160 42 178 62 178 86 C178 110 158 120 146 128 C134 136 130 144 130 160"


def question_mark(p, face="#ffb43a", deep="#f07b12"):
    """Chunky extruded question mark in the 256 box."""
    outline = "#6e2a0c"
    side = dark(deep, 0.3)
    width = 44
    ox, oy = 6, 8

    def glyph(stroke, extra, dx=0, dy=0, dot_fill=None):
        return g(
            path(QUESTION, fill="none", stroke=stroke, stroke_width=float(width + extra), stroke_linecap="round",
                 stroke_linejoin="round"),
            circle(130, 202, 24 + extra / 2, fill=dot_fill or stroke),
            transform="translate(%d %d)" % (dx, dy) if dx or dy else None,
        )

    grad = p.linear([(0, light(face, 0.35)), (0.5, face), (1, deep)], 90, 40, 170, 230, user=True)
    body = g(
        glyph(outline, SW * 2, ox, oy),
        glyph(outline, SW * 2),
        glyph(side, 0, ox, oy),
        glyph(grad, 0),
        path("M98 94 C98 70 112 58 130 58", fill="none", stroke="#ffffff", stroke_width=9.0,
             stroke_linecap="round", opacity="0.55"),
        circle(122, 194, 6, fill="#ffffff", opacity="0.5"),
    )
    return g(body, transform=translate_scale(128, 128, 0.86, 134, 127))


def tile_chance(p):
    return question_mark(p)


def treasure_chest(p):
    wood = "#a8612e"
    brass = "#f1b93d"
    lid = "M40 120 L40 98 C40 66 78 54 128 54 C178 54 216 66 216 98 L216 120 Z"
    body = rrect(40, 116, 176, 94, 12)
    shape = p.clip(path(lid) + path(body))
    brass_fill = p.linear([(0, "#fff0a8"), (0.5, brass), (1, "#a8700e")], 0, 0, 1, 1)
    brass_edge = "#7a4f0a"
    bands = "".join(
        el("rect", x=str(x), y="40", width="20", height="180", fill=brass_fill, stroke=brass_edge,
           stroke_width="4", clip_path=shape)
        for x in (64, 172)
    )
    planks = path("M44 150 H212 M44 182 H212 M48 88 C70 74 186 74 208 88", fill="none",
                  stroke=dark(wood, 0.45), stroke_width=3.0, opacity="0.6")
    keyhole = path("M128 118 A7 7 0 0 1 132 131 L135 142 H121 L124 131 A7 7 0 0 1 128 118 Z", fill="#3b2410")
    return g(
        solid(p, body, dark(wood, 0.08), SW, outline=0.55),
        solid(p, lid, wood, SW, lift=0.35, outline=0.55),
        planks,
        bands,
        path(rrect(34, 110, 188, 16, 5), fill=brass_fill, stroke=brass_edge, stroke_width=4.0),
        path(rrect(108, 102, 40, 50, 9), fill=brass_fill, stroke=brass_edge, stroke_width=4.0),
        keyhole,
        path("M58 92 C62 76 84 66 110 64", fill="none", stroke="#ffffff", stroke_width=6.0,
             stroke_linecap="round", opacity="0.4"),
        sparkle(212, 46, 15, "#fff3b0"),
        sparkle(44, 52, 9, "#fff3b0"),
    )


def tile_chest(p):
    return treasure_chest(p)


def tile_tax_income(p):
    teeth = []
    x = 178.0
    step = (178 - 62) / 8.0
    for i in range(8):
        teeth.append((x - step / 2, 212))
        x -= step
        teeth.append((x, 202))
    paper = [(62, 34), (178, 34), (178, 202)] + teeth
    lines = path(
        "M82 88 H150 M82 106 H160 M82 124 H140 M82 142 H156",
        stroke="#c3cad4",
        stroke_width=8.0,
        stroke_linecap="round",
    )
    total = path("M82 172 H110 M130 172 H158", stroke="#7f8a99", stroke_width=9.0, stroke_linecap="round")
    head = path(rrect(80, 52, 80, 14, 7), fill="#1e8c8a")
    receipt = g(
        path(rounded_poly(paper, 3), fill=p.linear([(0, "#ffffff"), (1, "#dfe4ea")], 0, 0, 1, 1),
             stroke="#7d8796", stroke_width=SW, stroke_linejoin="round"),
        head,
        lines,
        total,
        transform="rotate(-8 120 120)",
    )
    gold = "#f2b632"
    coin = g(
        circle(178, 178, 46, fill=p.shade(gold, 0.4, 0.2), stroke="#8a5c07", stroke_width=SW),
        circle(178, 178, 34, fill=p.linear([(0, dark(gold, 0.12)), (1, light(gold, 0.3))], 0, 0, 1, 1),
               stroke=dark(gold, 0.3), stroke_width=3.0),
        path(rounded_poly(star_points(178, 179, 20, 9), 2), fill=light(gold, 0.45), stroke=dark(gold, 0.35),
             stroke_width=3.0),
        path("M146 160 A36 36 0 0 1 168 138", fill="none", stroke="#ffffff", stroke_width=6.0,
             stroke_linecap="round", opacity="0.6"),
    )
    return g(receipt, coin)


def cut_gem(girdle, t0, t1, tip, colours, facet_line, outline_line):
    """A brilliant seen from the side: a five-point girdle, two table corners and the tip below."""
    facets = [[girdle[0], t0, girdle[2]], [t0, t1, girdle[2]], [t1, girdle[4], girdle[2]],
              [girdle[0], girdle[1], tip], [girdle[1], girdle[2], tip], [girdle[2], girdle[3], tip],
              [girdle[3], girdle[4], tip]]
    return g(
        "".join(path(poly(pts), fill=colour, stroke=facet_line[0], stroke_width=facet_line[1],
                     stroke_linejoin="round") for pts, colour in zip(facets, colours)),
        path(poly([girdle[0], t0, t1, girdle[4], tip]), fill="none", stroke=outline_line[0],
             stroke_width=outline_line[1], stroke_linejoin="round"),
    )


def tile_tax_luxury(p):
    gold = "#e7ad2a"
    band = (
        "M128 104 A64 60 0 1 1 127.9 104 Z M128 122 A46 43 0 1 0 128.1 122 Z"
    )
    gem = cut_gem([(76, 60), (102, 60), (128, 60), (154, 60), (180, 60)], (104, 28), (152, 28), (128, 110),
                  ["#dff8ff", "#f6fdff", "#8fdcf2", "#a6e6f6", "#6ccbea", "#41a9d6", "#2a86b8"],
                  ("#2b7fa8", 2.0), ("#1d5f86", SW))
    setting = path(rounded_poly([(104, 98), (152, 98), (160, 118), (96, 118)], 4),
                   fill=p.shade(gold, 0.4, 0.2), stroke="#7a4f0a", stroke_width=5.0)
    return g(
        path(band, fill=p.linear([(0, "#fff0a0"), (0.45, gold), (1, "#8c5a07")], 0.1, 0, 0.9, 1),
             fill_rule="evenodd", stroke="#7a4f0a", stroke_width=SW),
        path("M80 150 A50 48 0 0 1 108 112", fill="none", stroke="#ffffff", stroke_width=6.0,
             stroke_linecap="round", opacity="0.6"),
        gem,
        setting,
        sparkle(188, 32, 16),
        sparkle(72, 40, 9),
    )


def tile_station(p):
    maroon = "#8e2a3c"
    iron = "#3f4654"
    red = "#d8343a"
    rails = g(
        path("M72 230 L104 214 M184 230 L152 214", stroke="#5b6270", stroke_width=8.0, stroke_linecap="round"),
        path("M58 226 H198", stroke="#8a6a4a", stroke_width=7.0, stroke_linecap="round", opacity="0.8"),
    )
    cab = solid(p, rrect(52, 58, 152, 132, 18), maroon, SW)
    roof = solid(p, rrect(42, 48, 172, 20, 10), dark(iron, 0.1), SW)
    windows = "".join(
        path(rrect(x, 74, 26, 30, 7), fill=p.linear([(0, "#cfe8ff"), (1, "#7fa9d6")], 0, 0, 1, 1),
             stroke=dark(maroon, 0.5), stroke_width=4.0)
        for x in (62, 168)
    )
    chimney = g(
        solid(p, rrect(112, 36, 32, 44, 4), iron, SW),
        solid(p, rrect(104, 26, 48, 16, 6), dark(iron, 0.05), SW),
    )
    box = g(
        circle(128, 132, 56, fill=p.shade(iron, 0.3, 0.25), stroke=dark(iron, 0.5), stroke_width=SW),
        circle(128, 132, 42, fill="none", stroke=light(iron, 0.3), stroke_width=4.0, opacity="0.8"),
        circle(128, 132, 8, fill=p.shade("#c9ced6"), stroke=dark(iron, 0.5), stroke_width=3.0),
        "".join(circle(128 + 49 * math.cos(math.radians(a)), 132 + 49 * math.sin(math.radians(a)), 2.6,
                       fill=light(iron, 0.45)) for a in range(0, 360, 30)),
        path("M100 132 H156", stroke=p.linear([(0, "#eef1f5"), (1, "#7d8591")], 0, 0, 0, 1), stroke_width=7.0,
             stroke_linecap="round"),
        path("M86 110 A48 48 0 0 1 110 88", fill="none", stroke="#ffffff", stroke_width=5.0,
             stroke_linecap="round", opacity="0.35"),
    )
    lamp = g(
        circle(128, 84, 22, fill="#ffe9a0", opacity="0.35"),
        circle(128, 84, 14, fill=p.radial([(0, "#ffffff"), (0.5, "#fff0a0"), (1, "#f5b52e")], 0.4, 0.4, 0.6),
               stroke=dark(iron, 0.4), stroke_width=4.0),
    )
    beam = solid(p, rrect(36, 180, 184, 28, 8), red, SW)
    buffers = "".join(
        circle(x, 194, 14, fill=p.shade("#c9ced6", 0.4, 0.3), stroke=dark(iron, 0.4), stroke_width=4.0)
        for x in (62, 194)
    )
    catcher = g(
        path(rounded_poly([(80, 206), (176, 206), (188, 226), (68, 226)], 4), fill=p.shade(iron, 0.2, 0.2),
             stroke=dark(iron, 0.5), stroke_width=SW),
        path("M100 210 L94 224 M128 210 V224 M156 210 L162 224", stroke=light(iron, 0.3), stroke_width=3.0),
    )
    return g(rails, cab, windows, roof, chimney, box, lamp, beam, buffers, catcher)


def tile_electric(p):
    bulb = "M100 162 C100 140 66 128 66 96 A62 62 0 1 1 190 96 C190 128 156 140 156 162 Z"
    rays = "".join(
        path(
            "M%s %s L%s %s"
            % (
                num(128 + 82 * math.cos(math.radians(a))),
                num(96 + 82 * math.sin(math.radians(a))),
                num(128 + 98 * math.cos(math.radians(a))),
                num(96 + 98 * math.sin(math.radians(a))),
            ),
            stroke="#f5a623",
            stroke_width=10.0,
            stroke_linecap="round",
        )
        for a in (-180, -145, -110, -70, -35, 0)
    )
    glass = p.radial([(0, "#ffffff"), (0.35, "#fff3b0"), (0.8, "#ffd23f"), (1, "#f5a623")], 0.42, 0.36, 0.62)
    filament = path("M112 160 V128 L104 112 M144 160 V128 L152 112 M104 112 L116 104 L128 114 L140 104 L152 112",
                    fill="none", stroke="#e0711c", stroke_width=5.0, stroke_linecap="round",
                    stroke_linejoin="round")
    metal = p.linear([(0, "#eef1f5"), (0.5, "#aeb6c2"), (1, "#6b7482")], 0, 0, 1, 0)
    base = g(
        path(rrect(98, 158, 60, 48, 8), fill=metal, stroke="#454c58", stroke_width=SW),
        path("M100 174 H156 M100 190 H156", stroke="#5f6774", stroke_width=4.0),
        path("M114 206 H142 L136 222 H120 Z", fill="#3a404a", stroke="#2a2f37", stroke_width=4.0,
             stroke_linejoin="round"),
    )
    return g(
        rays,
        path(bulb, fill=glass, stroke="#c77d0c", stroke_width=SW, stroke_linejoin="round"),
        filament,
        path("M86 92 A44 44 0 0 1 120 54", fill="none", stroke="#ffffff", stroke_width=9.0,
             stroke_linecap="round", opacity="0.8"),
        base,
        transform=translate_scale(128, 128, 0.86, 128, 106),
    )


def tile_water(p):
    chrome = p.linear([(0, "#ffffff"), (0.35, "#d5dbe3"), (0.7, "#8e99a8"), (1, "#c9d0da")], 0, 0, 0, 1)
    edge = "#4d5664"
    spout = "M52 88 H160 C184 88 200 106 200 132 V150 H172 V132 C172 124 168 118 160 118 H52 Z"
    wall = path(rrect(28, 68, 30, 70, 8), fill=p.shade("#b6bfca", 0.3, 0.3), stroke=edge, stroke_width=SW)
    stem = path(rrect(104, 56, 20, 36, 4), fill=chrome, stroke=edge, stroke_width=SW)
    handle = g(
        path(rrect(70, 40, 88, 20, 10), fill=chrome, stroke=edge, stroke_width=SW),
        circle(114, 50, 10, fill=p.shade("#e0413a", 0.3, 0.25), stroke=dark("#e0413a", 0.5), stroke_width=4.0),
    )
    nozzle = path(rrect(168, 146, 36, 14, 5), fill=chrome, stroke=edge, stroke_width=5.0)
    drop = "M186 172 C198 190 208 202 208 214 A22 22 0 0 1 164 214 C164 202 174 190 186 172 Z"
    water = g(
        path(drop, fill=p.linear([(0, "#9fdcff"), (1, "#1f78c4")], 0.2, 0, 0.8, 1), stroke="#155a94",
             stroke_width=SW, stroke_linejoin="round"),
        path("M176 206 A12 12 0 0 0 180 222", fill="none", stroke="#ffffff", stroke_width=5.0,
             stroke_linecap="round", opacity="0.8"),
    )
    return g(
        wall,
        path(spout, fill=chrome, stroke=edge, stroke_width=SW, stroke_linejoin="round"),
        path("M60 96 H156", stroke="#ffffff", stroke_width=5.0, stroke_linecap="round", opacity="0.9"),
        stem,
        handle,
        nozzle,
        water,
    )


TILES = [
    ("tile_go", tile_go),
    ("tile_jail", tile_jail),
    ("tile_rest", tile_rest),
    ("tile_gotojail", tile_gotojail),
    ("tile_chance", tile_chance),
    ("tile_chest", tile_chest),
    ("tile_tax_income", tile_tax_income),
    ("tile_tax_luxury", tile_tax_luxury),
    ("tile_station", tile_station),
    ("tile_electric", tile_electric),
    ("tile_water", tile_water),
]


def make_tile(draw):
    p = Picture(TILE, TILE)
    body = draw(p)
    return p.document(g(body, filter=p.drop_shadow(4, 7, 5, 0.3)))


# Pieces: 128 x 128, white and greys so the game can tint them by multiplication.

PIECE_LINE = "#5c5c5c"
PIECE_W = 3.0


def piece_fill(p):
    return p.linear([(0, "#ffffff"), (0.45, "#f1f1f1"), (1, "#a3a3a3")], 0, 0, 1, 0.35)


def piece_base(p):
    side = p.linear([(0, "#e8e8e8"), (0.5, "#c8c8c8"), (1, "#8c8c8c")], 0, 0, 1, 0)
    top = p.linear([(0, "#ffffff"), (1, "#cfcfcf")], 0, 0, 1, 1)
    return g(
        contact_shadow(p, 67, 112, 42, 9, 0.38, 4),
        path("M28 98 V106 A36 10 0 0 0 100 106 V98 Z", fill=side, stroke=PIECE_LINE, stroke_width=PIECE_W,
             stroke_linejoin="round"),
        ellipse(64, 98, 36, 10, fill=top, stroke=PIECE_LINE, stroke_width=PIECE_W),
    )


def piece_body(p, d):
    return path(d, fill=piece_fill(p), stroke=PIECE_LINE, stroke_width=PIECE_W, stroke_linejoin="round")


def piece_pawn(p):
    head = p.radial([(0, "#ffffff"), (0.55, "#eeeeee"), (1, "#a0a0a0")], 0.38, 0.32, 0.7)
    return g(
        piece_body(p, "M44 99 C46 84 56 76 57 60 H71 C72 76 82 84 84 99 Z"),
        ellipse(64, 61, 17, 5, fill=piece_fill(p), stroke=PIECE_LINE, stroke_width=PIECE_W),
        circle(64, 42, 18, fill=head, stroke=PIECE_LINE, stroke_width=PIECE_W),
        path("M54 84 C55 76 59 72 60 66", fill="none", stroke="#ffffff", stroke_width=3.0,
             stroke_linecap="round", opacity="0.9"),
    )


def piece_tower(p):
    top = [(38, 50), (38, 22), (51, 22), (51, 31), (57, 31), (57, 22), (71, 22), (71, 31), (77, 31),
           (77, 22), (90, 22), (90, 50)]
    return g(
        piece_body(p, rounded_poly([(44, 99), (48, 50), (80, 50), (84, 99)], 3)),
        piece_body(p, rounded_poly(top, 2.5)),
        path(rrect(41, 46, 46, 9, 3), fill="#d9d9d9", stroke=PIECE_LINE, stroke_width=PIECE_W),
        path(rrect(60, 64, 8, 20, 4), fill="#8d8d8d", stroke=PIECE_LINE, stroke_width=2.0),
        path("M52 60 L50 92", stroke="#ffffff", stroke_width=3.0, stroke_linecap="round", opacity="0.9"),
    )


def piece_crown(p):
    crown = [(36, 80), (30, 40), (48, 58), (64, 30), (80, 58), (98, 40), (92, 80)]
    balls = "".join(circle(x, y, 6, fill=piece_fill(p), stroke=PIECE_LINE, stroke_width=PIECE_W)
                    for x, y in ((30, 40), (64, 30), (98, 40)))
    jewels = "".join(circle(x, 88, 4, fill="#9a9a9a", stroke=PIECE_LINE, stroke_width=1.5)
                     for x in (48, 64, 80))
    return g(
        piece_body(p, rounded_poly(crown, 3)),
        balls,
        path(rrect(33, 78, 62, 20, 5), fill=piece_fill(p), stroke=PIECE_LINE, stroke_width=PIECE_W),
        jewels,
        path("M40 74 L36 50", stroke="#ffffff", stroke_width=3.0, stroke_linecap="round", opacity="0.9"),
    )


def piece_star(p):
    cx, cy = 64, 66
    pts = star_points(cx, cy, 40, 17)
    facets = []
    for i in range(10):
        a, b = pts[i], pts[(i + 1) % 10]
        mx, my = (a[0] + b[0] + cx) / 3 - cx, (a[1] + b[1] + cy) / 3 - cy
        length = math.hypot(mx, my) or 1
        lit = (-mx - my) / (length * math.sqrt(2))
        grey = 190 + 62 * lit
        facets.append(path(poly([(cx, cy), a, b]), fill=to_hex((grey, grey, grey)), stroke=to_hex((grey, grey, grey)),
                           stroke_width=0.6, stroke_linejoin="round"))
    return g(
        "".join(facets),
        path(poly(pts), fill="none", stroke=PIECE_LINE, stroke_width=PIECE_W, stroke_linejoin="round"),
    )


def piece_shield(p):
    shield = ("M64 20 C76 27 88 27 97 24 L97 56 C97 78 83 91 64 99 C45 91 31 78 31 56 L31 24 "
              "C40 27 52 27 64 20 Z")
    right = p.clip(el("rect", x="64", y="0", width="64", height="128"))
    inner = g(path(shield, fill="none", stroke="#9a9a9a", stroke_width=2.5),
              transform=translate_scale(64, 59, 0.72, 64, 59))
    return g(
        piece_body(p, shield),
        path(shield, fill="#000000", opacity="0.16", clip_path=right),
        inner,
        path("M64 22 V97", stroke="#8a8a8a", stroke_width=1.5),
        path(shield, fill="none", stroke=PIECE_LINE, stroke_width=PIECE_W, stroke_linejoin="round"),
        path("M38 32 V58", stroke="#ffffff", stroke_width=3.0, stroke_linecap="round", opacity="0.9"),
    )


def piece_gem(p):
    return g(
        cut_gem([(28, 50), (46, 50), (64, 50), (82, 50), (100, 50)], (46, 26), (82, 26), (64, 99),
                ["#f4f4f4", "#ffffff", "#c9c9c9", "#e2e2e2", "#cdcdcd", "#ababab", "#8f8f8f"],
                ("#7a7a7a", 1.5), (PIECE_LINE, PIECE_W)),
        sparkle(50, 34, 6),
    )


PIECES = [piece_pawn, piece_tower, piece_crown, piece_star, piece_shield, piece_gem]


def make_piece(draw):
    p = Picture(128, 128)
    return p.document(g(piece_base(p), draw(p), transform=translate_scale(64, 68, 1.1)))


# Dice faces: 128 x 128 ivory faces with standard pip layouts.

PIPS = {
    1: [(64, 64)],
    2: [(92, 36), (36, 92)],
    3: [(92, 36), (64, 64), (36, 92)],
    4: [(36, 36), (92, 36), (36, 92), (92, 92)],
    5: [(36, 36), (92, 36), (64, 64), (36, 92), (92, 92)],
    6: [(36, 36), (92, 36), (36, 64), (92, 64), (36, 92), (92, 92)],
}


def make_die(value):
    p = Picture(128, 128)
    rim = p.linear([(0, "#fffdf6"), (0.5, "#efe4ca"), (1, "#c9b68e")], 0, 0, 1, 1)
    face = p.linear([(0, "#fffcf2"), (1, "#f1e6cc")], 0, 0, 1, 1)
    pip = p.radial([(0, "#5a4a42"), (0.7, "#2e2420"), (1, "#1a1412")], 0.6, 0.62, 0.6)
    pips = "".join(
        circle(x + 1, y + 1.5, 11, fill="#ffffff", opacity="0.8") + circle(x, y, 11, fill=pip)
        for x, y in PIPS[value]
    )
    return p.document(
        g(
            path(rrect(10, 8, 108, 108, 24), fill=rim, stroke="#a8946c", stroke_width=2.0),
            path(rrect(17, 15, 94, 94, 18), fill=face),
            path("M28 24 H96", stroke="#ffffff", stroke_width=3.0, stroke_linecap="round", opacity="0.9"),
            pips,
            filter=p.drop_shadow(2, 4, 3, 0.32),
        )
    )


# Buildings and the mortgage marker: 96 x 96.


def make_house():
    p = Picture(96, 96)
    green = "#3fae52"
    wall = "#f6e7c8"
    return p.document(
        g(
            contact_shadow(p, 50, 84, 36, 5, 0.3, 3),
            path(rrect(60, 20, 10, 24, 2), fill=p.shade("#b5533c"), stroke=dark("#b5533c", 0.5),
                 stroke_width=2.5),
            solid(p, rrect(22, 44, 52, 40, 3), wall, 2.5, outline=0.55),
            solid(p, rounded_poly([(12, 50), (48, 16), (84, 50)], 5), green, 2.5, outline=0.5),
            path(rrect(42, 60, 12, 24, 3), fill=p.shade("#8a5a32"), stroke=dark("#8a5a32", 0.4),
                 stroke_width=2.0),
            "".join(path(rrect(x, 56, 10, 10, 2), fill=p.linear([(0, "#dff1ff"), (1, "#8fbde6")], 0, 0, 1, 1),
                         stroke=dark(wall, 0.5), stroke_width=2.0) for x in (27, 59)),
            path("M22 46 L46 24", stroke="#ffffff", stroke_width=3.0, stroke_linecap="round", opacity="0.5"),
        )
    )


def make_hotel():
    p = Picture(96, 96)
    red = "#d8373b"
    roof = "#8e1f2c"
    windows = []
    for row, y in enumerate((38, 54)):
        for x in (18, 32, 56, 70):
            windows.append(path(rrect(x, y, 9, 10, 2), fill="#ffe9a8" if (row + x) % 3 else "#fff6d6",
                                stroke=dark(red, 0.55), stroke_width=1.5))
    return p.document(
        g(
            contact_shadow(p, 50, 88, 42, 5, 0.3, 3),
            solid(p, rrect(10, 28, 76, 58, 3), red, 2.5, outline=0.55),
            solid(p, rounded_poly([(6, 32), (20, 10), (76, 10), (90, 32)], 4), roof, 2.5, lift=0.25,
                  outline=0.45),
            "".join(windows),
            path(rrect(40, 66, 16, 20, 3), fill=p.shade("#5a2a1a"), stroke=dark(red, 0.6), stroke_width=2.0),
            path("M48 66 V86", stroke="#2a140c", stroke_width=1.5),
            path(rrect(35, 60, 26, 8, 3), fill="#ffffff"),
            path("M38.5 60 V68 M45 60 V68 M51 60 V68 M57.5 60 V68", stroke=red, stroke_width=3.0),
            path(rrect(35, 60, 26, 8, 3), fill="none", stroke=dark(red, 0.5), stroke_width=1.5),
            path("M14 30 L24 14", stroke="#ffffff", stroke_width=3.0, stroke_linecap="round", opacity="0.4"),
        )
    )


def make_mortgage():
    p = Picture(96, 96)
    red = "#dc3b36"
    metal = p.linear([(0, "#ffffff"), (0.5, "#b9c0ca"), (1, "#6d7684")], 0, 0, 1, 0)
    shackle = "M31 46 V32 A17 17 0 0 1 65 32 V46"
    return p.document(
        g(
            path(shackle, fill="none", stroke="#3a404a", stroke_width=14.0, stroke_linecap="round"),
            path(shackle, fill="none", stroke=metal, stroke_width=8.0, stroke_linecap="round"),
            solid(p, rrect(16, 40, 64, 46, 11), red, 3.5, lift=0.3, drop=0.2, outline=0.5),
            path("M48 54 A7 7 0 0 1 52 66 L54 76 H42 L44 66 A7 7 0 0 1 48 54 Z", fill="#4a0f0f"),
            path("M24 52 V70", stroke="#ffffff", stroke_width=4.0, stroke_linecap="round", opacity="0.5"),
            filter=p.drop_shadow(2, 3, 2.5, 0.32),
        )
    )


# Guest avatars: 256 x 256 flat portraits in a coloured circle.

SKINS = ["#f9d7c0", "#f1c19d", "#e0a77c", "#c68458", "#9a5f3c", "#6e4129"]
HAIRS = ["#2b1d16", "#5a3a22", "#a0622d", "#e2b45a", "#c8452f", "#8a8f99", "#2f2f45", "#e7e2da"]
BACKS = ["#6cc3d5", "#f6a75a", "#8ac97a", "#e57a8c", "#9b8ce0", "#f3cf5b", "#5fa8e8", "#e88d6a",
         "#63c2a4", "#c58ad6", "#7fb0c9", "#f0b08a"]
SHIRTS = ["#e84a5f", "#2a9d8f", "#264653", "#f4a261", "#5b6cd6", "#8f5bd6", "#e9c46a", "#3d9a50",
          "#d65b9e", "#4a4e69"]
HAIR_STYLES = ["crop", "swoop", "long", "bob", "curly", "bun", "ponytail", "bald", "spiky", "pigtails"]

HEAD_CX, HEAD_CY, HEAD_RX, HEAD_RY = 128, 122, 50, 56


def hair_back(style, colour):
    if style == "long":
        return path("M72 120 C62 60 98 48 128 48 C158 48 194 60 184 120 L194 204 C170 216 86 216 62 204 Z",
                    fill=colour)
    if style == "bob":
        return path("M70 118 C64 62 98 50 128 50 C158 50 192 62 186 118 L190 170 C178 180 160 178 154 168 "
                    "L102 168 C96 178 78 180 66 170 Z", fill=colour)
    if style == "curly":
        puffs = []
        for i in range(11):
            a = math.radians(165 + i * 21)
            puffs.append(circle(128 + 58 * math.cos(a), 112 + 58 * math.sin(a), 24, fill=colour))
        return "".join(puffs)
    if style == "ponytail":
        return path("M166 80 C204 84 214 130 200 176 C196 190 182 192 184 176 C190 140 182 108 160 96 Z",
                    fill=colour)
    if style == "pigtails":
        return circle(70, 104, 22, fill=colour) + circle(186, 104, 22, fill=colour)
    if style == "bun":
        return circle(128, 54, 22, fill=colour)
    return ""


def hair_front(style, colour):
    if style in ("crop", "bun", "ponytail"):
        return path("M76 126 C68 80 96 60 128 60 C160 60 188 80 180 126 C176 110 170 100 162 92 "
                    "C140 102 112 102 92 92 C86 100 80 110 76 126 Z", fill=colour)
    if style == "swoop":
        return path("M76 128 C66 76 100 56 134 58 C168 60 190 86 180 128 C176 108 168 96 156 90 "
                    "C136 104 104 110 84 100 C80 108 78 118 76 128 Z", fill=colour)
    if style == "long":
        return path("M74 134 C68 78 100 60 128 62 C156 60 188 78 182 134 C176 102 160 82 130 80 "
                    "C100 82 82 102 74 134 Z", fill=colour)
    if style == "bob":
        return path("M74 118 C70 76 98 60 128 60 C158 60 186 76 182 118 L180 102 C152 94 104 94 76 102 Z",
                    fill=colour)
    if style == "curly":
        front = [circle(x, y, 16, fill=colour) for x, y in ((86, 88), (106, 76), (128, 72), (150, 76), (170, 88))]
        return "".join(front)
    if style == "spiky":
        return path("M76 124 C72 98 78 82 84 76 L86 52 L102 66 L110 42 L126 62 L140 40 L150 62 L168 46 "
                    "L168 70 L184 66 C186 86 186 104 180 124 C174 104 160 94 128 92 C100 94 84 104 76 124 Z",
                    fill=colour, stroke_linejoin="round")
    if style == "pigtails":
        return path("M76 124 C70 80 98 60 128 62 C158 60 186 80 180 124 C176 104 164 90 128 88 "
                    "C92 90 80 104 76 124 Z", fill=colour)
    return ""


def make_avatar(rng, style, background, skin):
    p = Picture(256, 256)
    hair = rng.choice(HAIRS)
    shirt = rng.choice(SHIRTS)
    glasses = rng.random() < 0.25
    earrings = style in ("long", "bob", "bun", "ponytail", "pigtails", "curly") and rng.random() < 0.55
    hat = rng.choice(["beanie", "cap"]) if style in ("crop", "bald", "spiky") and rng.random() < 0.4 else None
    beard = style in ("crop", "swoop", "bald", "spiky") and rng.random() < 0.4
    freckles = rng.random() < 0.25
    happy_eyes = rng.random() < 0.3
    grin = rng.random() < 0.5
    neck_style = rng.choice(["crew", "vee", "collar"])

    skin_shade = dark(skin, 0.12)
    head_fill = p.linear([(0, light(skin, 0.08)), (1, dark(skin, 0.06))], 0, 0, 1, 1)
    disc = circle(128, 128, 124, fill=p.radial([(0, light(background, 0.25)), (1, dark(background, 0.08))],
                                               0.35, 0.3, 0.8))
    parts = [hair_back(style, hair)]
    parts.append(path("M36 262 C36 214 70 190 110 186 H146 C186 190 220 214 220 262 Z", fill=shirt))
    parts.append(path(rrect(108, 150, 40, 50, 16), fill=skin_shade))
    if neck_style == "vee":
        parts.append(path("M106 188 L128 220 L150 188 Z", fill=skin_shade))
    elif neck_style == "crew":
        parts.append(path("M104 190 C112 204 144 204 152 190", fill="none", stroke=light(shirt, 0.3),
                          stroke_width=8.0, stroke_linecap="round"))
    else:
        parts.append(path("M104 186 L126 206 L112 222 Z M152 186 L130 206 L144 222 Z", fill=light(shirt, 0.75)))
    parts.append(circle(HEAD_CX - HEAD_RX, 126, 11, fill=skin_shade))
    parts.append(circle(HEAD_CX + HEAD_RX, 126, 11, fill=skin_shade))
    parts.append(ellipse(HEAD_CX, HEAD_CY, HEAD_RX, HEAD_RY, fill=head_fill))
    if style == "bald" and hat is None:
        parts.append(path("M100 76 C110 68 124 66 136 68", fill="none", stroke="#ffffff", stroke_width=6.0,
                          stroke_linecap="round", opacity="0.35"))
    ink = "#2a1e1a"
    brow = dark(hair, 0.2) if hair not in ("#e7e2da", "#8a8f99") else "#5b534c"
    parts.append(path("M98 106 Q108 100 118 105 M138 105 Q148 100 158 106", fill="none", stroke=brow,
                      stroke_width=5.0, stroke_linecap="round"))
    if happy_eyes:
        parts.append(path("M100 124 Q108 116 116 124 M140 124 Q148 116 156 124", fill="none", stroke=ink,
                          stroke_width=5.0, stroke_linecap="round"))
    else:
        for x in (108, 148):
            parts.append(circle(x, 123, 6.5, fill=ink))
            parts.append(circle(x + 2, 121, 2.2, fill="#ffffff"))
    parts.append(path("M126 132 Q122 144 130 146", fill="none", stroke=dark(skin, 0.22), stroke_width=4.0,
                      stroke_linecap="round"))
    parts.append(circle(96, 144, 9, fill="#ff7f7f", opacity="0.25"))
    parts.append(circle(160, 144, 9, fill="#ff7f7f", opacity="0.25"))
    if freckles:
        for x, y in ((92, 136), (100, 140), (94, 146), (156, 136), (164, 140), (160, 146)):
            parts.append(circle(x, y, 1.8, fill=dark(skin, 0.3), opacity="0.7"))
    if beard:
        parts.append(path("M80 126 C80 176 104 190 128 190 C152 190 176 176 176 126 C170 150 160 160 140 158 "
                          "C132 150 124 150 116 158 C96 160 86 150 80 126 Z", fill=hair))
    if grin:
        parts.append(path("M112 158 Q128 176 144 158 Z", fill="#7a2a2a", stroke="#7a2a2a", stroke_width=3.0,
                          stroke_linejoin="round"))
        parts.append(path("M115 160 H141 Q139 164 128 164 Q117 164 115 160 Z", fill="#ffffff"))
    else:
        parts.append(path("M114 160 Q128 170 142 160", fill="none", stroke="#7a2a2a", stroke_width=5.0,
                          stroke_linecap="round"))
    if hat is None:
        parts.append(hair_front(style, hair))
    else:
        hat_colour = rng.choice(["#e84a5f", "#2a9d8f", "#f4a261", "#5b6cd6", "#3d405b"])
        if hat == "beanie":
            parts.append(path("M72 104 C68 54 100 40 128 40 C156 40 188 54 184 104 Z", fill=hat_colour))
            parts.append(path(rrect(68, 90, 120, 22, 10), fill=dark(hat_colour, 0.15)))
            parts.append(circle(128, 36, 13, fill=light(hat_colour, 0.35)))
        else:
            parts.append(ellipse(128, 100, 64, 10, fill=dark(hat_colour, 0.2)))
            parts.append(path("M74 100 C74 60 100 48 128 48 C156 48 182 60 182 100 Z", fill=hat_colour))
            parts.append(circle(128, 50, 5, fill=dark(hat_colour, 0.2)))
    if glasses:
        frame = rng.choice(["#2a1e1a", "#8e2a3c", "#264653"])
        if rng.random() < 0.5:
            lenses = circle(108, 124, 16, fill="#ffffff", fill_opacity="0.2", stroke=frame, stroke_width=5.0) + circle(
                148, 124, 16, fill="#ffffff", fill_opacity="0.2", stroke=frame, stroke_width=5.0)
        else:
            lenses = path(rrect(90, 111, 36, 27, 7), fill="#ffffff", fill_opacity="0.2", stroke=frame,
                          stroke_width=5.0) + path(rrect(130, 111, 36, 27, 7), fill="#ffffff",
                                                   fill_opacity="0.2", stroke=frame, stroke_width=5.0)
        parts.append(lenses + path("M124 122 Q128 118 132 122", fill="none", stroke=frame, stroke_width=4.0))
    if earrings:
        gold = rng.choice(["#f2c14e", "#dfe6ee", "#e57a8c"])
        parts.append(circle(HEAD_CX - HEAD_RX, 142, 5, fill=gold, stroke=dark(gold, 0.35), stroke_width=1.5))
        parts.append(circle(HEAD_CX + HEAD_RX, 142, 5, fill=gold, stroke=dark(gold, 0.35), stroke_width=1.5))
    inside = p.clip(circle(128, 128, 124))
    return p.document(g(disc, g("".join(parts), clip_path=inside)))


def make_avatars():
    rng = random.Random(AVATAR_SEED)
    count = 24
    styles = (HAIR_STYLES * 3)[:count]
    rng.shuffle(styles)
    backs = BACKS * 2
    rng.shuffle(backs)
    skins = SKINS * 4
    rng.shuffle(skins)
    return [make_avatar(rng, styles[i], backs[i], skins[i]) for i in range(count)]


def make_default_avatar():
    p = Picture(256, 256)
    grey = "#aab0b9"
    inside = p.clip(circle(128, 128, 124))
    return p.document(
        g(
            circle(128, 128, 124, fill=p.radial([(0, "#f4f5f7"), (1, "#dfe2e7")], 0.35, 0.3, 0.8)),
            g(
                path("M36 262 C36 210 74 188 128 188 C182 188 220 210 220 262 Z", fill=grey),
                circle(128, 116, 50, fill=grey),
                clip_path=inside,
            ),
        )
    )


# Button icons: 128 x 128 white glyphs on transparent.

WHITE = "#ffffff"
LINE = 12.0


def house_glyph():
    return rounded_poly([(58, 14), (108, 56), (94, 56), (94, 106), (22, 106), (22, 56), (8, 56)], 6)


def badge_icon(p, main, badge_cx, badge_cy, badge_r, badge_cut):
    """A white glyph with a round badge overlapping it, separated by a transparent gap."""
    gap = p.mask(circle(badge_cx, badge_cy, badge_r + 7, fill="#000000"))
    badge_mask = p.mask(badge_cut)
    return g(
        g(main, mask=gap),
        circle(badge_cx, badge_cy, badge_r, fill=WHITE, mask=badge_mask),
    )


def icon_build(p):
    main = g(path(house_glyph(), fill=WHITE), mask=p.mask(path(rrect(48, 74, 20, 32, 4), fill="#000000")))
    cut = path("M96 82 V110 M82 96 H110", stroke="#000000", stroke_width=9.0, stroke_linecap="round")
    return badge_icon(p, main, 96, 96, 26, cut)


def icon_sell(p):
    main = g(path(house_glyph(), fill=WHITE), mask=p.mask(path(rrect(48, 74, 20, 32, 4), fill="#000000")))
    cut = path("M82 96 H110", stroke="#000000", stroke_width=9.0, stroke_linecap="round")
    return badge_icon(p, main, 96, 96, 26, cut)


def document_glyph(p):
    doc = rounded_poly([(18, 10), (66, 10), (90, 34), (90, 116), (18, 116)], 8)
    lines = path("M32 50 H74 M32 68 H70 M32 86 H56", stroke="#000000", stroke_width=8.0, stroke_linecap="round")
    fold = path(poly([(62, 6), (62, 38), (94, 38)]), fill="#000000")
    return g(path(doc, fill=WHITE), path("M64 14 V34 H86 Z", fill=WHITE, opacity="0.55"),
             mask=p.mask(lines + fold))


def icon_mortgage(p):
    stamp = g(
        circle(98, 70, 11, fill=WHITE),
        path("M92 78 H104 L108 94 H88 Z", fill=WHITE),
        path(rrect(74, 92, 48, 14, 5), fill=WHITE),
        path(rrect(80, 110, 36, 6, 3), fill=WHITE),
    )
    gap = p.mask(
        g(
            circle(98, 70, 18, fill="#000000"),
            path("M84 74 H112 L118 88 H78 Z", fill="#000000"),
            path(rrect(67, 85, 62, 38, 9), fill="#000000"),
        )
    )
    return g(g(document_glyph(p), mask=gap), stamp)


def icon_redeem(p):
    cut = path("M84 98 L94 108 L110 88", fill="none", stroke="#000000", stroke_width=8.0, stroke_linecap="round",
               stroke_linejoin="round")
    return badge_icon(p, document_glyph(p), 97, 98, 24, cut)


def icon_trade(p):
    style = dict(fill="none", stroke=WHITE, stroke_width=LINE, stroke_linecap="round", stroke_linejoin="round")
    return g(
        path("M20 42 H104 M82 20 L106 42 L82 64", **style),
        path("M108 86 H24 M46 64 L22 86 L46 108", **style),
    )


def icon_log(p):
    rows = "".join(circle(24, y, 8, fill=WHITE) for y in (32, 64, 96))
    bars = path("M46 32 H108 M46 64 H108 M46 96 H92", stroke=WHITE, stroke_width=LINE, stroke_linecap="round")
    return g(rows, bars)


def icon_chat(p):
    bubble = ("M38 18 H90 A26 26 0 0 1 116 44 V70 A26 26 0 0 1 90 96 H56 L30 116 L34 94 "
              "A26 26 0 0 1 12 70 V44 A26 26 0 0 1 38 18 Z")
    dots = "".join(circle(x, 57, 7.5, fill="#000000") for x in (40, 64, 88))
    return path(bubble, fill=WHITE, stroke=WHITE, stroke_width=2.0, stroke_linejoin="round", mask=p.mask(dots))


def icon_menu(p):
    return path("M20 32 H108 M20 64 H108 M20 96 H108", stroke=WHITE, stroke_width=14.0, stroke_linecap="round")


def icon_done(p):
    return path("M22 66 L52 96 L108 34", fill="none", stroke=WHITE, stroke_width=16.0, stroke_linecap="round",
                stroke_linejoin="round")


def icon_dice(p):
    back_pips = "".join(circle(x, y, 5.5, fill="#000000") for x, y in ((30, 30), (52, 52), (41, 41)))
    back = g(path(rrect(12, 12, 58, 58, 12), fill=WHITE), mask=p.mask(back_pips), transform="rotate(-14 41 41)")
    front_shape = rrect(50, 50, 66, 66, 13)
    front_pips = "".join(circle(x, y, 6, fill="#000000")
                         for x, y in ((66, 66), (100, 66), (66, 100), (100, 100), (83, 83)))
    gap = p.mask(path(front_shape, fill="#000000", stroke="#000000", stroke_width=14.0,
                      transform="rotate(10 83 83)"))
    front = g(path(front_shape, fill=WHITE), mask=p.mask(front_pips), transform="rotate(10 83 83)")
    return g(g(back, mask=gap), front)


def icon_back(p):
    return path("M104 64 H26 M56 32 L24 64 L56 96", fill="none", stroke=WHITE, stroke_width=14.0,
                stroke_linecap="round", stroke_linejoin="round")


def note_glyph():
    heads = ellipse(36, 96, 17, 13, fill=WHITE, transform="rotate(-20 36 96)") + \
        ellipse(94, 84, 17, 13, fill=WHITE, transform="rotate(-20 94 84)")
    stems = path("M50 92 V26 M108 80 V14", stroke=WHITE, stroke_width=8.0, stroke_linecap="round")
    beam = path(poly([(46, 22), (112, 8), (112, 30), (46, 44)]), fill=WHITE)
    return g(heads, stems, beam)


def speaker_glyph():
    return path(poly([(14, 46), (40, 46), (70, 20), (70, 108), (40, 82), (14, 82)]), fill=WHITE,
                stroke=WHITE, stroke_width=4.0, stroke_linejoin="round")


def struck(p, glyph):
    """The glyph crossed out by a slash, with a transparent gap along the slash."""
    gap = p.mask(path("M18 18 L110 110", stroke="#000000", stroke_width=26.0, stroke_linecap="round"))
    slash = path("M18 18 L110 110", stroke=WHITE, stroke_width=10.0, stroke_linecap="round")
    return g(g(glyph, mask=gap), slash)


def icon_music_on(p):
    return note_glyph()


def icon_music_off(p):
    return struck(p, note_glyph())


def icon_effects_on(p):
    waves = path("M84 44 A28 28 0 0 1 84 84 M98 30 A46 46 0 0 1 98 98", fill="none", stroke=WHITE,
                 stroke_width=9.0, stroke_linecap="round")
    return g(speaker_glyph(), waves)


def icon_effects_off(p):
    cross = path("M86 48 L114 76 M114 48 L86 76", stroke=WHITE, stroke_width=10.0, stroke_linecap="round")
    return g(speaker_glyph(), cross)


ICONS = [
    ("icon_build", icon_build),
    ("icon_sell", icon_sell),
    ("icon_mortgage", icon_mortgage),
    ("icon_redeem", icon_redeem),
    ("icon_trade", icon_trade),
    ("icon_log", icon_log),
    ("icon_chat", icon_chat),
    ("icon_menu", icon_menu),
    ("icon_done", icon_done),
    ("icon_dice", icon_dice),
    ("icon_back", icon_back),
    ("icon_music_on", icon_music_on),
    ("icon_music_off", icon_music_off),
    ("icon_effects_on", icon_effects_on),
    ("icon_effects_off", icon_effects_off),
]


def make_icon(draw):
    p = Picture(128, 128)
    return p.document(draw(p))


# Card backs: 256 x 384 portrait.


def card_border(width, height, inset, spacing):
    """Positions of small diamonds spread evenly along a rectangle's straight edges."""
    spots = []
    x0, y0, x1, y1 = inset, inset, width - inset, height - inset
    for a, b, fixed, horizontal in ((x0, x1, y0, True), (x0, x1, y1, True), (y0, y1, x0, False),
                                    (y0, y1, x1, False)):
        span = b - a - 2 * spacing
        count = int(span // spacing)
        step = span / count
        for i in range(count + 1):
            v = a + spacing + i * step
            spots.append((v, fixed) if horizontal else (fixed, v))
    return spots


def make_card(emblem, base, deep):
    w, h = 256, 384
    p = Picture(w, h)
    outer = rrect(4, 4, w - 8, h - 8, 22)
    fill = p.linear([(0, light(base, 0.25)), (0.55, base), (1, deep)], 0, 0, 0.6, 1)
    lattice = p.pattern(
        24, 24,
        path("M0 12 L12 0 L24 12 L12 24 Z", fill="none", stroke="#ffffff", stroke_width=1.5, opacity="0.16"),
    )
    diamonds = "".join(
        path(poly([(x, y - 4.5), (x + 4.5, y), (x, y + 4.5), (x - 4.5, y)]), fill="#ffffff", opacity="0.75")
        for x, y in card_border(w, h, 22, 14)
    )
    corners = "".join(circle(x, y, 6, fill="#ffffff", opacity="0.85")
                      for x, y in ((22, 22), (w - 22, 22), (22, h - 22), (w - 22, h - 22)))
    medal = g(
        circle(128, 196, 92, fill=dark(deep, 0.15), opacity="0.35"),
        circle(128, 192, 90, fill=p.radial([(0, "#fffdf6"), (0.8, "#fbf1dc"), (1, "#efdcb8")], 0.4, 0.35, 0.7),
               stroke="#ffffff", stroke_width=5.0),
        circle(128, 192, 78, fill="none", stroke=base, stroke_width=3.0, opacity="0.6"),
    )
    art = g(emblem(p), transform=translate_scale(128, 194, 0.6, 128, 128))
    return p.document(
        g(
            path(outer, fill=fill, stroke=dark(deep, 0.3), stroke_width=3.0),
            path(rrect(34, 34, w - 68, h - 68, 10), fill=lattice),
            path(rrect(12, 12, w - 24, h - 24, 14), fill="none", stroke="#ffffff", stroke_width=3.0,
                 opacity="0.9"),
            path(rrect(32, 32, w - 64, h - 64, 10), fill="none", stroke="#ffffff", stroke_width=2.0,
                 opacity="0.8"),
            diamonds,
            corners,
            medal,
            g(art, filter=p.drop_shadow(2, 4, 3, 0.25)),
            path("M30 18 H120", stroke="#ffffff", stroke_width=3.0, stroke_linecap="round", opacity="0.35"),
        )
    )


# Board centre: 512 x 512, faint so tiles and dice on top stay readable.


def make_board_centre():
    p = Picture(512, 512)
    c = 256
    ink = "#8a7662"
    petals = "".join(
        ellipse(c, c - 108, 30, 104, transform="rotate(%s %d %d)" % (num(i * 22.5), c, c))
        for i in range(16)
    )
    star = rounded_poly(star_points(c, c, 196, 92, 8, -90), 6)
    star_small = rounded_poly(star_points(c, c, 196, 110, 8, -67.5), 6)
    dots = "".join(
        circle(c + 222 * math.cos(math.radians(i * 7.5)), c + 222 * math.sin(math.radians(i * 7.5)), 3.2)
        for i in range(48)
    )
    ticks = "".join(
        path(poly([(c, c - 244), (c + 7, c - 232), (c, c - 220), (c - 7, c - 232)]),
             transform="rotate(%s %d %d)" % (num(i * 30), c, c))
        for i in range(12)
    )
    glow = p.radial([(0, "#ffffff", 0.55), (0.7, "#ffffff", 0.18), (1, "#ffffff", 0)], 0.5, 0.5, 0.5)
    return p.document(
        g(
            circle(c, c, 252, fill=glow),
            g(path(star_small), fill=ink, opacity="0.06"),
            g(path(star), fill=ink, opacity="0.07"),
            g(petals, fill="none", stroke=ink, stroke_width=2.0, opacity="0.22"),
            circle(c, c, 236, fill="none", stroke=ink, stroke_width=3.0, opacity="0.2"),
            circle(c, c, 208, fill="none", stroke=ink, stroke_width=1.5, opacity="0.2"),
            g(dots, fill=ink, opacity="0.22"),
            g(ticks, fill=ink, opacity="0.2"),
            circle(c, c, 64, fill="none", stroke=ink, stroke_width=2.5, opacity="0.22"),
            circle(c, c, 40, fill=ink, opacity="0.06"),
            circle(c, c, 14, fill="none", stroke=ink, stroke_width=2.0, opacity="0.24"),
        )
    )


# Screen effects and pop-up parts: 256 x 256, drawn on a transparent ground.


def rays(cx, cy, inner, outer, count, width, colour, opacity):
    out = []
    for i in range(count):
        a = math.radians(i * 360.0 / count)
        b = math.radians(i * 360.0 / count + width)
        out.append(
            poly(
                [
                    (cx + inner * math.cos(a), cy + inner * math.sin(a)),
                    (cx + outer * math.cos(a), cy + outer * math.sin(a)),
                    (cx + outer * math.cos(b), cy + outer * math.sin(b)),
                    (cx + inner * math.cos(b), cy + inner * math.sin(b)),
                ]
            )
        )
    return path(" ".join(out), fill=colour, opacity=str(opacity))


def make_fx_salary():
    p = Picture(256, 256)
    gold = p.radial([(0, "#fff2a8"), (0.6, "#f7c531"), (1, "#c98a0c")], 0.4, 0.35, 0.7)
    coin = g(
        circle(128, 128, 70, fill=gold, stroke="#9a6406", stroke_width=6.0),
        circle(128, 128, 54, fill="none", stroke="#fff5c4", stroke_width=3.0, opacity="0.8"),
        path(star_points_path(128, 128, 34, 15), fill="#b97908"),
        filter=p.drop_shadow(0, 4, 4, 0.35),
    )
    glow = circle(128, 128, 120, fill=p.radial([(0, "#fff6c0", 0.9), (1, "#fff6c0", 0.0)]))
    return p.document(
        g(
            glow,
            rays(128, 128, 78, 126, 16, 9.0, "#ffe27a", 0.85),
            coin,
            sparkle(196, 64, 26),
            sparkle(60, 190, 18),
        )
    )


def star_points_path(cx, cy, outer, inner):
    return poly(star_points(cx, cy, outer, inner))


def make_fx_seal(base, deep, mark):
    p = Picture(256, 256)
    body = p.radial([(0, light(base, 0.35)), (0.7, base), (1, deep)], 0.4, 0.35, 0.75)
    scallops = []
    for i in range(24):
        a = math.radians(i * 15.0)
        scallops.append(circle(128 + 86 * math.cos(a), 128 + 86 * math.sin(a), 16, fill=body))
    return p.document(
        g(
            circle(128, 128, 124, fill=p.radial([(0, light(base, 0.6), 0.7), (1, light(base, 0.6), 0.0)])),
            g(*scallops, circle(128, 128, 88, fill=body), filter=p.drop_shadow(0, 4, 4, 0.35)),
            circle(128, 128, 68, fill="none", stroke="#ffffff", stroke_width=4.0, opacity="0.7"),
            path(mark, fill="none", stroke="#ffffff", stroke_width=20.0, stroke_linecap="round",
                 stroke_linejoin="round"),
        )
    )


def make_fx_police(colour):
    p = Picture(256, 256)
    core = p.radial([(0, "#ffffff"), (0.35, light(colour, 0.4)), (1, colour)], 0.45, 0.4, 0.6)
    return p.document(
        g(
            circle(128, 128, 126, fill=p.radial([(0, colour, 0.75), (0.55, colour, 0.3), (1, colour, 0.0)])),
            rays(128, 128, 50, 124, 12, 7.0, light(colour, 0.5), 0.45),
            path(rrect(84, 96, 88, 92, 40), fill=core, stroke=dark(colour, 0.4), stroke_width=5.0),
            path(rrect(72, 182, 112, 18, 6), fill="#2c3038"),
            ellipse(110, 120, 16, 10, fill="#ffffff", opacity="0.7"),
        )
    )


def make_popup_arrow():
    p = Picture(128, 128)
    chevron = poly([(34, 20), (94, 64), (34, 108)], close=False)
    return p.document(
        path(chevron, fill="none", stroke="#ffffff", stroke_width=22.0, stroke_linecap="round",
             stroke_linejoin="round")
    )


EFFECTS = [
    ("fx_salary", make_fx_salary),
    ("fx_trade_accepted", lambda: make_fx_seal("#2fb65a", "#17703a", "M86 130 L114 158 L172 98")),
    ("fx_trade_declined", lambda: make_fx_seal("#e0483e", "#8f1f1a", "M96 96 L160 160 M160 96 L96 160")),
    ("fx_police_red", lambda: make_fx_police("#ff2d3a")),
    ("fx_police_blue", lambda: make_fx_police("#2d7bff")),
]


# Assembly.


def all_pictures():
    out = []
    for name, draw in TILES:
        out.append((name, TILE, TILE, make_tile(draw)))
    for i, draw in enumerate(PIECES):
        out.append(("piece_%d" % i, 128, 128, make_piece(draw)))
    for value in range(1, 7):
        out.append(("die_%d" % value, 128, 128, make_die(value)))
    out.append(("house", 96, 96, make_house()))
    out.append(("hotel", 96, 96, make_hotel()))
    out.append(("mortgage", 96, 96, make_mortgage()))
    for i, doc in enumerate(make_avatars()):
        out.append(("avatar_%02d" % i, 256, 256, doc))
    out.append(("avatar_default", 256, 256, make_default_avatar()))
    for name, draw in ICONS:
        out.append((name, 128, 128, make_icon(draw)))
    out.append(("card_back_chance", 256, 384, make_card(question_mark, "#f7a21b", "#d9620f")))
    out.append(("card_back_chest", 256, 384, make_card(treasure_chest, "#1fa39a", "#0d6663")))
    out.append(("board_centre", 512, 512, make_board_centre()))
    for name, draw in EFFECTS:
        out.append((name, 256, 256, draw()))
    out.append(("popup_arrow", 128, 128, make_popup_arrow()))
    return out


def main():
    converter = shutil.which("rsvg-convert")
    if converter is None:
        sys.exit("rsvg-convert not found: install librsvg2-bin")
    os.makedirs(OUT_DIR, exist_ok=True)
    pictures = all_pictures()
    with tempfile.TemporaryDirectory(prefix="pictures-") as scratch:
        for name, width, height, doc in pictures:
            source = os.path.join(scratch, name + ".svg")
            with open(source, "w", encoding="utf-8") as handle:
                handle.write(doc)
            target = os.path.join(OUT_DIR, name + ".png")
            subprocess.run(
                [converter, "-w", str(width), "-h", str(height), "-f", "png", "-b", "none", "-o", target, source],
                check=True,
            )
    print("wrote %d pictures to %s" % (len(pictures), os.path.relpath(OUT_DIR, ROOT)))


if __name__ == "__main__":
    main()
