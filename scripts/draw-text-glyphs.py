#!/usr/bin/env python3
"""Draws the text tool's 32 pictures as 24 x 24 monochrome bitmaps (plain PBM, 1 = ink) from
simple vector shapes, into tools/glyphs/<624 + index>.pbm. Run it again after changing a shape."""

import math
import os

N = 24
SS = 4  # samples per pixel along each axis


class Canvas:
    def __init__(self):
        self.shapes = []  # (inside(x, y) -> bool, ink)

    def add(self, f, ink=True):
        self.shapes.append((f, ink))

    def pixels(self):
        rows = []
        for py in range(N):
            row = []
            for px in range(N):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        x = px + (sx + 0.5) / SS
                        y = py + (sy + 0.5) / SS
                        ink = False
                        for f, value in self.shapes:
                            if f(x, y):
                                ink = value
                        hits += ink
                row.append(1 if hits * 2 >= SS * SS else 0)
            rows.append(row)
        return rows


def seg_dist(x, y, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy))


def line(c, x0, y0, x1, y1, w, ink=True):
    c.add(lambda x, y: seg_dist(x, y, x0, y0, x1, y1) <= w / 2, ink)


def polyline(c, pts, w):
    for a, b in zip(pts, pts[1:]):
        line(c, *a, *b, w)


def polygon(c, pts, ink=True):
    def inside(x, y):
        r = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                r = not r
            j = i
        return r
    c.add(inside, ink)


def disc(c, cx, cy, r, ink=True):
    c.add(lambda x, y: math.hypot(x - cx, y - cy) <= r, ink)


def ring(c, cx, cy, r, w):
    c.add(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2)


def arc(c, cx, cy, r, w, a0, a1):
    """Degrees, y down: 90 is straight below the centre."""
    def inside(x, y):
        if abs(math.hypot(x - cx, y - cy) - r) > w / 2:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return a0 <= a <= a1 if a0 <= a1 else a >= a0 or a <= a1
    c.add(inside)


def rect(c, x0, y0, x1, y1, ink=True):
    c.add(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, ink)


def arrow(c, degrees):
    """An arrow through the centre pointing at `degrees` (0 right, 90 down)."""
    a = math.radians(degrees)
    ca, sa = math.cos(a), math.sin(a)

    def at(u, v):
        return (12 + u * ca - v * sa, 12 + u * sa + v * ca)
    line(c, *at(-9, 0), *at(3, 0), 3.2)
    polygon(c, [at(10, 0), at(1, -6.5), at(1, 6.5)])


def digit(c, d, cx=12, cy=12):
    """Seven strokes in a 7 x 11 box."""
    l, r, t, m, b = cx - 3.5, cx + 3.5, cy - 5.5, cy, cy + 5.5
    seg = {
        'a': (l, t, r, t), 'b': (r, t, r, m), 'c': (r, m, r, b), 'd': (l, b, r, b),
        'e': (l, m, l, b), 'f': (l, t, l, m), 'g': (l, m, r, m),
    }
    on = ['abcdef', 'bc', 'abged', 'abgcd', 'fgbc', 'afgcd', 'afgedc', 'abc', 'abcdefg', 'abcdfg'][d]
    for s in on:
        line(c, *seg[s], 2.0)


def fist(c, x0, y0, x1, y1):
    rect(c, x0, y0 + 1.5, x1, y1 - 1.5)
    rect(c, x0 + 1.5, y0, x1 - 1.5, y1)
    for k in range(1, 4):  # the knuckles' creases
        yy = y0 + (y1 - y0) * k / 4
        line(c, x0 + 2, yy, x1 - 2, yy, 0.9, ink=False)


def draw(i):
    c = Canvas()
    arrows = {0: -45, 1: 45, 2: 0, 5: -135, 6: 180, 7: 135, 8: -90, 9: 90}
    if i in arrows:
        arrow(c, arrows[i])
    elif i == 3:  # a flag on a pole
        line(c, 6, 3, 6, 22, 2.2)
        polygon(c, [(7, 3), (20, 7.5), (7, 12)])
    elif i == 4:  # a five-pointed star
        pts = []
        for k in range(10):
            r = 10.5 if k % 2 == 0 else 4.3
            a = math.radians(-90 + k * 36)
            pts.append((12 + r * math.cos(a), 12.5 + r * math.sin(a)))
        polygon(c, pts)
    elif i == 10:  # a sign board on two legs
        rect(c, 2, 4, 21, 14)
        rect(c, 4, 6, 19, 12, ink=False)
        line(c, 5, 7.5, 18, 7.5, 1.0)
        line(c, 5, 10.5, 14, 10.5, 1.0)
        line(c, 6, 14, 6, 22, 2.0)
        line(c, 17, 14, 17, 22, 2.0)
    elif i == 11:  # a pointing sign on a post
        line(c, 8, 3, 8, 22, 2.2)
        polygon(c, [(4, 4), (17, 4), (21, 7.5), (17, 11), (4, 11)])
        line(c, 5, 21.5, 11, 21.5, 2.0)
    elif i == 12:
        disc(c, 12, 12, 5.5)
    elif i == 13:
        polygon(c, [(12, 2), (21, 12), (12, 22), (3, 12)])
    elif i == 14:  # exclamation mark
        polygon(c, [(9.5, 2), (14.5, 2), (13.2, 15), (10.8, 15)])
        disc(c, 12, 19.5, 2.3)
    elif i == 15:  # question mark
        arc(c, 12, 8, 5, 2.8, 180, 90)
        line(c, 12, 13, 12, 15.5, 2.8)
        disc(c, 12, 20, 2.0)
    elif 16 <= i <= 25:
        ring(c, 12, 12, 10.0, 1.6)
        digit(c, i - 16)
    elif i in (26, 27):  # thumb up, thumb down
        fist(c, 6, 10, 18, 21)
        line(c, 9, 11, 9, 3, 4.0)
        if i == 27:
            c.shapes = [((lambda f: (lambda x, y: f(x, 24 - y)))(f), ink) for f, ink in c.shapes]
    elif i in (28, 29):  # a hand pointing right, pointing left
        fist(c, 3, 9, 13, 20)
        line(c, 12, 10.5, 21, 10.5, 3.2)
        line(c, 7, 9, 9, 6, 2.2)  # the thumb over the fist
        if i == 29:
            c.shapes = [((lambda f: (lambda x, y: f(24 - x, y)))(f), ink) for f, ink in c.shapes]
    elif i in (30, 31):  # smiling face, sad face
        ring(c, 12, 12, 10.3, 1.8)
        disc(c, 8.5, 9, 1.6)
        disc(c, 15.5, 9, 1.6)
        if i == 30:
            arc(c, 12, 12, 6, 1.8, 25, 155)
        else:
            arc(c, 12, 21, 5.5, 1.8, 215, 325)
    return c.pixels()


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools', 'glyphs')
    os.makedirs(out, exist_ok=True)
    for i in range(32):
        rows = draw(i)
        with open(os.path.join(out, f'{624 + i}.pbm'), 'w') as f:
            f.write(f'P1\n# text tool picture {i}\n{N} {N}\n')
            for row in rows:
                f.write(' '.join(str(v) for v in row) + '\n')


if __name__ == '__main__':
    main()
