#!/usr/bin/env python3
"""Draws the toolbar images of both programs and Quillmark's tab and program images as XPM files
(run from this folder).

The images are plain pixel drawings, so the program needs no icon theme of the desktop."""

import math

PALETTE = {
    'k': '#202020', 'w': '#FFFFFF', 'g': '#8A8A8A', 'l': '#D0D0D0', 'b': '#2F6DB5', 'B': '#9CC3EE',
    'y': '#E8B630', 'Y': '#F7DE8A', 'r': '#C8322B', 'R': '#F08A80', 'G': '#3A9A3A', 'o': '#D9822B',
    'n': '#6B4A2A', 'c': '#1F4E8C', 'p': '#7A4FB5',
}


class Canvas:
    def __init__(self, size):
        self.n = size
        self.px = [[None] * size for _ in range(size)]

    def set(self, x, y, c):
        if 0 <= x < self.n and 0 <= y < self.n:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill=None, edge=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                on_edge = x in (x0, x1) or y in (y0, y1)
                if on_edge and edge:
                    self.set(x, y, edge)
                elif fill:
                    self.set(x, y, fill)

    def line(self, x0, y0, x1, y1, c, width=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            for dx in range(width):
                for dy in range(width):
                    self.set(x + dx, y + dy, c)

    def poly(self, pts, c):
        for y in range(self.n):
            for x in range(self.n):
                if inside(pts, x + 0.5, y + 0.5):
                    self.set(x, y, c)

    def disc(self, cx, cy, r, c, ring=None):
        for y in range(self.n):
            for x in range(self.n):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if d <= r:
                    self.set(x, y, ring if ring and d > r - 1.2 else c)

    def xpm(self, name):
        used = sorted({c for row in self.px for c in row if c})
        lines = ['/* XPM */', 'static const char* const %s[] = {' % name,
                 '"%d %d %d 1",' % (self.n, self.n, len(used) + 1), '"  c None",']
        lines += ['"%s c %s",' % (c, PALETTE[c]) for c in used]
        rows = ['"%s"' % ''.join(c or ' ' for c in row) for row in self.px]
        lines.append(',\n'.join(rows))
        lines.append('};')
        return '\n'.join(lines) + '\n'


def inside(pts, x, y):
    result = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def page(c, lines=False):
    c.poly([(3, 1), (10, 1), (13, 4), (13, 15), (3, 15)], 'w')
    c.line(3, 1, 9, 1, 'g'); c.line(3, 1, 3, 14, 'g'); c.line(3, 14, 12, 14, 'g'); c.line(12, 4, 12, 14, 'g')
    c.line(9, 1, 12, 4, 'g'); c.line(9, 1, 9, 4, 'g'); c.line(9, 4, 12, 4, 'g')
    if lines:
        for y in (6, 8, 10, 12):
            c.line(5, y, 10, y, 'b')


def arrow(c, direction, color, edge):
    shapes = {
        'left': [(1, 8), (7, 2), (7, 5), (14, 5), (14, 11), (7, 11), (7, 14)],
        'right': [(15, 8), (9, 2), (9, 5), (2, 5), (2, 11), (9, 11), (9, 14)],
        'up': [(8, 1), (14, 7), (11, 7), (11, 14), (5, 14), (5, 7), (2, 7)],
        'down': [(8, 15), (14, 9), (11, 9), (11, 2), (5, 2), (5, 9), (2, 9)],
    }
    pts = shapes[direction]
    c.poly(pts, color)
    for i in range(len(pts)):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % len(pts)]
        c.line(min(x0, 15), min(y0, 15), min(x1, 15), min(y1, 15), edge)


def tool_images():
    imgs = []
    c = Canvas(16); page(c); c.disc(12, 12, 3.5, 'y', 'o'); imgs.append(('new', c))
    c = Canvas(16)
    c.poly([(1, 4), (6, 4), (7, 5), (13, 5), (13, 13), (1, 13)], 'y'); c.rect(1, 4, 13, 13, None, 'o')
    c.poly([(3, 8), (15, 8), (13, 14), (1, 14)], 'Y'); c.line(3, 8, 14, 8, 'o'); c.line(1, 14, 13, 14, 'o')
    imgs.append(('open', c))
    c = Canvas(16); c.rect(1, 1, 14, 14, 'b', 'c'); c.rect(4, 2, 11, 7, 'w', 'g'); c.rect(4, 10, 11, 14, 'l', 'g')
    c.rect(9, 3, 10, 6, 'c'); imgs.append(('save', c))
    c = Canvas(16); page(c, lines=True); imgs.append(('report', c))
    c = Canvas(16)
    c.poly([(1, 8), (15, 1), (11, 15), (8, 10)], 'B'); c.poly([(8, 10), (15, 1), (6, 13)], 'b')
    c.line(1, 8, 15, 1, 'c'); c.line(15, 1, 11, 15, 'c'); c.line(11, 15, 8, 10, 'c'); c.line(8, 10, 1, 8, 'c')
    imgs.append(('submit', c))
    c = Canvas(16); c.rect(4, 1, 11, 6, 'w', 'g'); c.rect(1, 6, 14, 12, 'l', 'k'); c.rect(4, 10, 11, 15, 'w', 'g')
    c.set(12, 8, 'G'); c.line(6, 12, 9, 12, 'g'); imgs.append(('print', c))
    c = Canvas(16); c.disc(8, 8, 7.5, 'b', 'c'); c.rect(7, 7, 8, 12, 'w'); c.rect(7, 4, 8, 5, 'w')
    imgs.append(('about', c))
    c = Canvas(16); arrow(c, 'up', 'G', 'k'); imgs.append(('up', c))
    c = Canvas(16); arrow(c, 'down', 'G', 'k'); imgs.append(('down', c))
    c = Canvas(16); arrow(c, 'left', 'b', 'c'); imgs.append(('back', c))
    c = Canvas(16); arrow(c, 'right', 'b', 'c'); imgs.append(('forward', c))
    c = Canvas(16)
    c.poly([(5, 1), (11, 1), (15, 5), (15, 11), (11, 15), (5, 15), (1, 11), (1, 5)], 'r')
    c.line(5, 5, 10, 10, 'w', 2); c.line(10, 5, 5, 10, 'w', 2); imgs.append(('stop', c))
    c = Canvas(16)
    for a in range(40, 330, 4):
        t = math.radians(a)
        for r in (5.0, 5.8, 6.6):
            c.set(int(8 + r * math.cos(t)), int(8 - r * math.sin(t)), 'G')
    c.poly([(10, 0), (15, 3), (10, 7)], 'G'); imgs.append(('refresh', c))
    return imgs


def tab_images():
    imgs = []
    c = Canvas(16); c.disc(8, 8, 7.5, 'B', 'c')
    c.line(1, 8, 14, 8, 'c'); c.line(8, 1, 8, 14, 'c'); c.line(3, 4, 12, 4, 'c'); c.line(3, 12, 12, 12, 'c')
    imgs.append(('sites', c))
    c = Canvas(16); c.disc(8, 8, 7.5, 'y', 'o')
    c.line(10, 4, 6, 4, 'n', 2); c.line(5, 5, 5, 7, 'n', 2); c.line(6, 7, 10, 7, 'n', 2); c.line(10, 8, 10, 10, 'n', 2)
    c.line(5, 11, 9, 11, 'n', 2); c.line(8, 2, 8, 13, 'n')
    imgs.append(('ppc', c))
    c = Canvas(16)
    for (x0, y0) in ((1, 7), (7, 2)):
        c.rect(x0, y0, x0 + 7, y0 + 6, None, 'p'); c.rect(x0 + 1, y0 + 1, x0 + 6, y0 + 5, None, 'p')
    imgs.append(('links', c))
    return imgs


def program_icon():
    c = Canvas(32)
    c.disc(16, 16, 15.5, 'b', 'c')
    # a quill across the disc
    c.poly([(25, 3), (29, 5), (13, 24), (9, 26), (10, 22)], 'w')
    c.line(26, 4, 10, 24, 'g')
    c.line(9, 26, 5, 29, 'k', 2)
    c.poly([(4, 27), (12, 27), (12, 29), (4, 29)], 'y')
    return c


def main():
    out = ['// Generated by make_images.py: the toolbar images of both programs (16 by 16, in toolbar order),',
           "// Quillmark's tab images and its program icon.", '#pragma once', '']
    for name, canvas in tool_images():
        out.append(canvas.xpm('tool_%s_xpm' % name))
    for name, canvas in tab_images():
        out.append(canvas.xpm('tab_%s_xpm' % name))
    out.append(program_icon().xpm('quillmark_xpm'))
    with open('QuillmarkImages.h', 'w') as f:
        f.write('\n'.join(out))


if __name__ == '__main__':
    main()
