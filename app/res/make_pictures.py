#!/usr/bin/env python3
"""Draws the program's own pictures (toolbar strips, program icon, splash,
image-button faces) as PNG files beside this script.  Standard library only;
run it again after changing a glyph and keep the PNGs with the sources."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
KEY = (255, 0, 255)  # the colour the program makes transparent


class Picture:
    def __init__(self, w, h, fill=(192, 192, 192)):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # filled, inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def ring(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if abs(d - r) < 0.5:
                    self.set(x, y, c)

    def poly(self, pts, c):  # filled polygon, even-odd
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if (ya <= y + 0.5 < yb) or (yb <= y + 0.5 < ya):
                    xs.append(xa + (y + 0.5 - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(round(a)), int(round(b))):
                    self.set(x, y, c)

    def text(self, x, y, s, font, c, scale=1):
        for ch in s:
            rows = font[ch]
            for j, row in enumerate(rows):
                for i, bit in enumerate(row):
                    if bit == '#':
                        self.rect(x + i * scale, y + j * scale, x + (i + 1) * scale - 1, y + (j + 1) * scale - 1, c)
            x += (len(rows[0]) + 1) * scale

    def paste(self, other, x, y):
        for j in range(other.h):
            for i in range(other.w):
                self.set(x + i, y + j, other.px[j][i])

    def save(self, name):
        raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in self.px)
        def chunk(tag, data):
            return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)
        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
        with open(os.path.join(HERE, name), 'wb') as f:
            f.write(png)


SMALL = {  # 3x5
    'T': ['###', '.#.', '.#.', '.#.', '.#.'], 'O': ['###', '#.#', '#.#', '#.#', '###'],
    'B': ['##.', '#.#', '##.', '#.#', '##.'], 'L': ['#..', '#..', '#..', '#..', '###'],
    'E': ['###', '#..', '##.', '#..', '###'], 'R': ['##.', '#.#', '##.', '#.#', '#.#'],
    'I': ['###', '.#.', '.#.', '.#.', '###'], 'F': ['###', '#..', '##.', '#..', '#..'],
    'A': ['.#.', '#.#', '###', '#.#', '#.#'], 'K': ['#.#', '#.#', '##.', '#.#', '#.#'],
}
BIG = {  # 5x7
    'C': ['.###.', '#...#', '#....', '#....', '#....', '#...#', '.###.'],
    'O': ['.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'R': ['####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#'],
    'V': ['#...#', '#...#', '#...#', '#...#', '#...#', '.#.#.', '..#..'],
    'A': ['.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'N': ['#...#', '##..#', '#.#.#', '#..##', '#...#', '#...#', '#...#'],
    'E': ['#####', '#....', '#....', '####.', '#....', '#....', '#####'],
    'S': ['.####', '#....', '#....', '.###.', '....#', '....#', '####.'],
    'I': ['.###.', '..#..', '..#..', '..#..', '..#..', '..#..', '.###.'],
    'T': ['#####', '..#..', '..#..', '..#..', '..#..', '..#..', '..#..'],
    'P': ['####.', '#...#', '#...#', '####.', '#....', '#....', '#....'],
    '2': ['.###.', '#...#', '....#', '...#.', '..#..', '.#...', '#####'],
    '1': ['..#..', '.##..', '..#..', '..#..', '..#..', '..#..', '.###.'],
    '.': ['.....', '.....', '.....', '.....', '.....', '.##..', '.##..'],
    ' ': ['.....'] * 7, '?': ['.###.', '#...#', '....#', '...#.', '..#..', '.....', '..#..'],
    'i': ['..#..', '.....', '.##..', '..#..', '..#..', '..#..', '.###.'],
}

GREY = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
NAVY = (0, 0, 128)
BLUE = (40, 90, 200)
RED = (200, 30, 30)
GREEN = (20, 150, 40)
YELLOW = (240, 200, 0)
DARK = (90, 90, 90)


def button():
    return Picture(16, 15, GREY)


def new_page():
    p = button()
    p.poly([(3, 1), (10, 1), (13, 4), (13, 14), (3, 14)], WHITE)
    p.line(3, 1, 10, 1, BLACK); p.line(10, 1, 13, 4, BLACK); p.line(13, 4, 13, 14, BLACK)
    p.line(3, 14, 13, 14, BLACK); p.line(3, 1, 3, 14, BLACK); p.line(10, 1, 10, 4, BLACK); p.line(10, 4, 13, 4, BLACK)
    return p


def about():
    p = button()
    p.disc(7.5, 7, 6.5, NAVY)
    p.text(5, 3, 'i', {'i': ['.#.', '...', '##.', '.#.', '.#.', '.#.', '###']}, WHITE)
    return p


def help_mark():
    p = button()
    p.rect(2, 1, 13, 13, YELLOW); p.frame(2, 1, 13, 13, BLACK)
    p.text(5, 3, '?', {'?': ['.###.', '#...#', '...#.', '..#..', '.....', '..#..']}, NAVY)
    return p


def tray_arrow(inward):
    p = button()
    p.line(1, 9, 1, 13, BLACK); p.line(1, 13, 14, 13, BLACK); p.line(14, 9, 14, 13, BLACK)
    p.rect(2, 11, 13, 12, DARK)
    colour = GREEN if inward else RED
    p.rect(6, 1, 9, 5, colour)
    if inward:
        p.poly([(3, 6), (13, 6), (8, 11)], colour)
    else:
        p.rect(6, 5, 9, 9, colour)
        p.poly([(3, 4), (13, 4), (8, -1)], colour)
    return p


def view_letters(code):
    p = button()
    # A cube in cabinet projection: the named side shows its two letters.
    p.poly([(1, 4), (4, 1), (14, 1), (11, 4)], (170, 190, 230))
    p.poly([(11, 4), (14, 1), (14, 11), (11, 14)], (120, 140, 190))
    p.rect(1, 4, 11, 14, WHITE)
    p.frame(1, 4, 11, 14, NAVY)
    p.line(1, 4, 4, 1, NAVY); p.line(4, 1, 14, 1, NAVY); p.line(11, 4, 14, 1, NAVY)
    p.line(14, 1, 14, 11, NAVY); p.line(14, 11, 11, 14, NAVY)
    p.text(3, 7, code, SMALL, BLACK)
    return p


def perspective():
    p = button()
    p.poly([(5, 2), (10, 2), (14, 13), (1, 13)], WHITE)
    p.line(5, 2, 10, 2, BLACK); p.line(10, 2, 14, 13, BLACK); p.line(14, 13, 1, 13, BLACK); p.line(1, 13, 5, 2, BLACK)
    p.line(7, 2, 5, 13, BLUE); p.line(8, 2, 10, 13, BLUE); p.line(3, 8, 12, 8, BLUE)
    return p


def orthographic():
    p = button()
    p.rect(2, 2, 13, 13, WHITE); p.frame(2, 2, 13, 13, BLACK)
    for v in (5, 8, 11):
        p.line(v, 2, v, 13, BLUE); p.line(2, v, 13, v, BLUE)
    return p


def centre():
    p = button()
    p.ring(7.5, 7, 4.5, RED)
    p.line(7, 0, 7, 14, BLACK); p.line(0, 7, 15, 7, BLACK)
    return p


def smooth():
    p = button()
    for r in range(6, 0, -1):
        shade = 60 + (6 - r) * 30
        p.disc(7.5 - (6 - r) * 0.4, 7 - (6 - r) * 0.4, r, (shade // 2, shade // 2, min(255, shade + 40)))
    return p


def wire():
    p = button()
    pts = [(1, 13), (7, 1), (14, 13), (4, 7), (10, 7), (7, 13)]
    for a, b in [(0, 1), (1, 2), (2, 0), (3, 4), (3, 5), (4, 5), (0, 3), (2, 4)]:
        p.line(*pts[a], *pts[b], BLACK)
    return p


def mosaic():
    p = button()
    colours = [RED, GREEN, BLUE, YELLOW, (200, 0, 200), (0, 180, 180), (250, 130, 0), (120, 60, 20), WHITE]
    for j in range(3):
        for i in range(3):
            p.rect(1 + i * 5, 1 + j * 5, 4 + i * 5, 4 + j * 5, colours[j * 3 + i])
    return p


def decimate():
    p = button()
    p.poly([(1, 13), (7, 1), (14, 13)], (150, 200, 150))
    p.line(1, 13, 7, 1, BLACK); p.line(7, 1, 14, 13, BLACK); p.line(14, 13, 1, 13, BLACK)
    p.line(4, 7, 10, 7, BLACK); p.line(4, 7, 7, 13, BLACK); p.line(10, 7, 7, 13, BLACK)
    p.rect(0, 0, 4, 4, RED)
    return p


def brush():
    p = button()
    p.line(13, 1, 6, 8, (130, 80, 30)); p.line(14, 2, 7, 9, (130, 80, 30))
    p.poly([(3, 8), (7, 8), (7, 12), (1, 14)], RED)
    return p


def fill_hole():
    p = button()
    p.rect(1, 1, 14, 13, (170, 170, 170)); p.frame(1, 1, 14, 13, BLACK)
    p.disc(7.5, 7, 4, YELLOW); p.ring(7.5, 7, 4, BLACK)
    return p


def plane():
    p = button()
    p.poly([(1, 11), (5, 4), (15, 4), (11, 11)], (150, 190, 240))
    p.line(1, 11, 5, 4, NAVY); p.line(5, 4, 15, 4, NAVY); p.line(15, 4, 11, 11, NAVY); p.line(11, 11, 1, 11, NAVY)
    p.line(8, 0, 8, 7, RED); p.set(7, 1, RED); p.set(9, 1, RED)
    return p


def scanner():
    p = button()
    p.rect(3, 1, 12, 4, DARK); p.frame(3, 1, 12, 4, BLACK)
    p.line(7, 5, 1, 13, RED); p.line(8, 5, 14, 13, RED)
    p.line(1, 13, 14, 13, RED)
    return p


def screen_shot():
    p = button()
    p.rect(1, 4, 14, 13, DARK); p.frame(1, 4, 14, 13, BLACK); p.rect(4, 2, 7, 3, DARK)
    p.disc(7.5, 8.5, 3, WHITE); p.disc(7.5, 8.5, 1.6, NAVY)
    return p


def strip(glyphs, name):
    s = Picture(16 * len(glyphs), 15)
    for i, g in enumerate(glyphs):
        s.paste(g, 16 * i, 0)
    s.save(name)


def program_icon():
    p = Picture(32, 32, NAVY)
    p.frame(0, 0, 31, 31, BLACK)
    # a stylised crow's head: dark disc, eye, beak
    p.disc(14, 16, 10, (20, 20, 30))
    p.poly([(22, 12), (31, 16), (22, 20)], YELLOW)
    p.disc(17, 13, 2, WHITE); p.set(17, 13, BLACK)
    p.line(4, 27, 27, 27, (230, 60, 60))
    return p


def splash():
    p = Picture(400, 250)
    for y in range(250):
        t = y / 249
        p.rect(0, y, 399, y, (int(20 + 40 * t), int(40 + 60 * t), int(110 + 90 * t)))
    icon = program_icon()
    big = Picture(96, 96)
    for y in range(96):
        for x in range(96):
            big.set(x, y, icon.px[y // 3][x // 3])
    p.paste(big, 30, 60)
    p.text(150, 80, 'CORVANE', BIG, WHITE, 5)
    p.text(152, 140, 'VERSION 2.1', BIG, (220, 220, 255), 2)
    p.text(152, 170, 'SCAN', BIG, (220, 220, 255), 2)
    p.frame(0, 0, 399, 249, BLACK)
    p.line(20, 220, 380, 220, (230, 60, 60))
    return p


def button_face(colour, stop, disabled):
    p = Picture(32, 32, KEY)
    body = (150, 150, 150) if disabled else colour
    if stop:
        p.rect(8, 8, 23, 23, body)
        p.frame(8, 8, 23, 23, DARK if disabled else BLACK)
    else:
        p.poly([(8, 5), (26, 16), (8, 27)], body)
        p.line(8, 5, 8, 27, DARK if disabled else BLACK)
    if disabled:
        for y in range(32):  # a diagonal hatch marks it as unavailable
            for x in range(32):
                if p.px[y][x] != KEY and (x + y) % 4 == 0:
                    p.set(x, y, (210, 210, 210))
    return p


strip([new_page(), about(), help_mark(), tray_arrow(True), tray_arrow(False)], 'Standard.png')
strip([view_letters('TO'), view_letters('BO'), view_letters('LE'), view_letters('RI'), view_letters('FR'),
       view_letters('BA'), perspective(), orthographic(), centre(), smooth(), wire(), mosaic(), decimate(), brush(),
       fill_hole(), plane(), scanner(), screen_shot()], 'View.png')
program_icon().save('Corvane.png')
splash().save('Splash.png')
button_face(GREEN, False, False).save('ScanButton.png')
button_face(GREEN, False, True).save('ScanButtonDisabled.png')
button_face(RED, True, False).save('StopButton.png')
