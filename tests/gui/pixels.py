#!/usr/bin/python3
"""Pictures for the GUI tests: writes test BMPs, reads BMPs and X screenshots (XWD),
and checks pixels. Every check prints what it found and exits 1 when it fails.

  pixels.py make KIND OUT.bmp W H       KIND: blocks (four asymmetric colour blocks),
                                        stripes (vertical colour bands), noise (no two neighbours
                                        alike), distinct (every pixel its own colour, none
                                        black, up to 4096 x 2048), junk (not a BMP)
  pixels.py size FILE.bmp               prints "W H"
  pixels.py shot-vs-bmp SHOT.xwd X Y FILE.bmp   screen region at (X, Y) equals the picture
  pixels.py shot-solid SHOT.xwd X Y W H R G B   screen region is all one colour
  pixels.py shot-edges SHOT.xwd X Y SOURCE.bmp  region is a black/white edge image of SOURCE
  pixels.py shot-crc SHOT.xwd X Y W H           prints a checksum of a screen region
  pixels.py shot-marker SHOT.xwd X Y          a red 5 x 5 square, and nothing else red, near (X, Y)
  pixels.py shot-red-line SHOT.xwd X0 Y0 X1 Y1  red pixels lie along the segment and cover it
  pixels.py bmp-solid FILE.bmp R G B            every pixel is this colour
  pixels.py bmp-equal A.bmp B.bmp               same size, same pixels
  pixels.py stroke FILE.bmp SOURCE.bmp X0 Y0 X1 Y1 RADIUS
      (points in top-down picture coordinates) painted pixels lie near the segment and take
      their colours from SOURCE; the segment's middle is painted; far away all is black
  pixels.py shot-near-bmp SHOT.xwd X Y FILE.bmp TOL   like shot-vs-bmp, each channel within TOL
  pixels.py shot-view SHOT.xwd X Y W H FILE.bmp LEFT TOP ZOOM STEP
      every STEP-th screen pixel (X + i, Y + j) of the W x H region shows picture pixel
      (LEFT + i * ZOOM, TOP + j * ZOOM) (top-down), or grey where that lies past the picture
  pixels.py shot-zoomed SHOT.xwd X Y W H FILE.bmp SCROLLX SCROLLY NUM DEN STEP
      like shot-view at a zoom of NUM window pixels to DEN picture pixels, the zoomed picture
      scrolled by (SCROLLX, SCROLLY) window pixels: screen pixel (X + i, Y + j) shows picture
      pixel (floor((SCROLLX + i) * DEN / NUM), floor((SCROLLY + j) * DEN / NUM))
  pixels.py bmp-gap FILE.bmp X0 X1 Y R
      some column between X0 and X1 has no paint within R rows of row Y (top-down)
  pixels.py bmp-dabs FILE.bmp SOURCE.bmp X,Y...
      the painted (non-black) pixels are exactly the listed ones (top-down), each in the
      colour of the same SOURCE pixel
  pixels.py covered FILE.bmp SOURCE.bmp MAX_MEAN_ERROR MAX_BLACK MAX_WHITE
      at most so many black and pure white (unpainted) pixels, and a mean per-channel
      error against SOURCE of at most MAX_MEAN_ERROR
"""
import struct
import sys
import zlib


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


# ---- BMP (24-bit, bottom-up rows padded to 4 bytes) -------------------------------
def write_bmp(path, w, h, rows):
    """rows: top-down list of lists of (r, g, b)."""
    pad = (4 - (w * 3) % 4) % 4
    data = bytearray()
    for row in reversed(rows):
        for r, g, b in row:
            data += bytes((b, g, r))
        data += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def read_bmp(path):
    """Returns (w, h, rows) with rows top-down lists of (r, g, b)."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:2] != b"BM" or len(blob) < 54:
        fail(path + " is not a BMP file")
    off = struct.unpack_from("<I", blob, 10)[0]
    w, h = struct.unpack_from("<ii", blob, 18)
    bpp = struct.unpack_from("<H", blob, 28)[0]
    if bpp != 24:
        fail("%s has %d bits per pixel" % (path, bpp))
    top_down = h < 0
    h = abs(h)
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(h):
        base = off + y * stride
        rows.append([(blob[base + 3 * x + 2], blob[base + 3 * x + 1], blob[base + 3 * x]) for x in range(w)])
    if not top_down:
        rows.reverse()
    return w, h, rows


class FastBmp:
    """Pixels of a large 24-bit BMP read straight from its bytes (top-down coordinates)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.blob = f.read()
        if self.blob[:2] != b"BM" or struct.unpack_from("<H", self.blob, 28)[0] != 24:
            fail(path + " is not a 24-bit BMP file")
        self.off = struct.unpack_from("<I", self.blob, 10)[0]
        self.w, h = struct.unpack_from("<ii", self.blob, 18)
        self.top_down = h < 0
        self.h = abs(h)
        self.stride = (self.w * 3 + 3) & ~3

    def row_at(self, y):
        return self.off + (y if self.top_down else self.h - 1 - y) * self.stride

    def pixel(self, x, y):
        at = self.row_at(y) + 3 * x
        b, g, r = self.blob[at:at + 3]
        return (r, g, b)


def make_distinct(path, w, h):
    # r = x mod 256, g = y mod 256, b = the high bits of both and never black: no two
    # pixels alike, none looks unpainted.
    if w > 4096 or h > 2048:
        fail("a distinct picture is at most 4096 x 2048")
    pad = b"\0" * ((4 - (w * 3) % 4) % 4)
    base = bytearray(w * 3)
    for x in range(w):
        base[3 * x + 2] = x & 255
        base[3 * x] = 128 | ((x >> 8) << 3)
    data = bytearray()
    for y in reversed(range(h)):
        row = bytearray(base)
        row[1::3] = bytes((y & 255,)) * w
        row[0::3] = bytes(v | (y >> 8) for v in base[0::3])
        data += row + pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + bytes(data))


def make(kind, path, w, h):
    if kind == "distinct":
        make_distinct(path, w, h)
        return
    if kind == "junk":
        with open(path, "wb") as f:
            f.write(b"This is not a picture at all.\n")
        return
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if kind == "blocks":
                # No two blocks alike and none symmetric: swapped channels or flipped
                # rows or columns all show.
                left, top = x < w * 2 // 3, y < h // 3
                if top and left:
                    c = (200, 30, 40)
                elif top:
                    c = (20, 180, 60)
                elif left:
                    c = (30, 50, 210)
                else:
                    c = (230, 220, 40)
            elif kind == "noise":
                # Every pixel unlike its neighbours: Paintly finds work in every cell.
                v = (x * 7919 + y * 104729 + x * y * 31) % 65521
                c = ((v * 37) % 256, (v * 101) % 256, (v * 53) % 256)
            elif kind == "stripes":
                c = [(220, 40, 40), (40, 200, 60), (50, 60, 220), (240, 200, 30)][(x * 4) // w]
                c = (c[0], c[1], (c[2] + y) % 256)
            else:
                fail("unknown picture kind " + kind)
            row.append(c)
        rows.append(row)
    write_bmp(path, w, h, rows)


# ---- XWD screenshots -------------------------------------------------------------------
class Shot:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.blob = f.read()
        fields = struct.unpack_from(">25I", self.blob, 0)
        header_size = fields[0]
        self.width, self.height = fields[4], fields[5]
        self.lsb = fields[7] == 0
        self.bpp = fields[11]
        self.stride = fields[12]
        self.masks = fields[14:17]
        ncolors = fields[19]
        self.base = header_size + 12 * ncolors
        self.bytes = self.bpp // 8
        if self.bpp not in (24, 32):
            fail("screenshot has %d bits per pixel, expected 24 or 32" % self.bpp)
        self.shifts = [(m & -m).bit_length() - 1 for m in self.masks]

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            fail("pixel (%d, %d) is off the screen" % (x, y))
        at = self.base + y * self.stride + self.bytes * x
        raw = self.blob[at:at + self.bytes]
        v = int.from_bytes(raw, "little" if self.lsb else "big")
        return tuple((v & m) >> s for m, s in zip(self.masks, self.shifts))

    def region(self, x0, y0, w, h):
        return [[self.pixel(x0 + x, y0 + y) for x in range(w)] for y in range(h)]


def report_mismatch(what, bad, total, first):
    if bad:
        fail("%s: %d of %d pixels differ; first at %s" % (what, bad, total, first))
    print("ok: %s (%d pixels)" % (what, total))


def shot_vs_bmp(shot, x0, y0, bmp):
    w, h, rows = read_bmp(bmp)
    got = Shot(shot).region(x0, y0, w, h)
    bad, first = 0, None
    for y in range(h):
        for x in range(w):
            if got[y][x] != rows[y][x]:
                bad += 1
                if first is None:
                    first = "(%d, %d): screen %s, picture %s" % (x, y, got[y][x], rows[y][x])
    report_mismatch("screen at (%d, %d) shows %s" % (x0, y0, bmp), bad, w * h, first)


def shot_near_bmp(shot, x0, y0, bmp, tol):
    w, h, rows = read_bmp(bmp)
    got = Shot(shot).region(x0, y0, w, h)
    bad, first = 0, None
    for y in range(h):
        for x in range(w):
            if max(abs(a - b) for a, b in zip(got[y][x], rows[y][x])) > tol:
                bad += 1
                if first is None:
                    first = "(%d, %d): screen %s, picture %s" % (x, y, got[y][x], rows[y][x])
    report_mismatch("screen at (%d, %d) shows %s within %d" % (x0, y0, bmp, tol), bad, w * h, first)


GREY = (178, 178, 178)  # the views' background (0.7 grey)


def shot_view(shot, x0, y0, w, h, bmp, left, top, zoom, step):
    s, pic = Shot(shot), FastBmp(bmp)
    bad, total, first = 0, 0, None
    for j in list(range(0, h, step)) + [h - 1]:
        for i in list(range(0, w, step)) + [w - 1]:
            px, py = left + i * zoom, top + j * zoom
            want = pic.pixel(px, py) if px < pic.w and py < pic.h else None
            got = s.pixel(x0 + i, y0 + j)
            total += 1
            if (want is not None and got != want) or (want is None and abs(got[0] - GREY[0]) > 2):
                bad += 1
                if first is None:
                    first = "window (%d, %d): screen %s, picture (%d, %d) %s" % (i, j, got, px, py, want)
    report_mismatch("view at (%d, %d) shows %s from (%d, %d) at 1:%d" % (x0, y0, bmp, left, top, zoom),
                    bad, total, first)


def shot_zoomed(shot, x0, y0, w, h, bmp, sx, sy, num, den, step):
    s, pic = Shot(shot), FastBmp(bmp)
    bad, total, first = 0, 0, None
    for j in sorted(set(list(range(0, h, step)) + [h - 1])):
        for i in sorted(set(list(range(0, w, step)) + [w - 1])):
            px, py = (sx + i) * den // num, (sy + j) * den // num
            want = pic.pixel(px, py) if px < pic.w and py < pic.h else None
            got = s.pixel(x0 + i, y0 + j)
            total += 1
            if (want is not None and got != want) or (want is None and abs(got[0] - GREY[0]) > 2):
                bad += 1
                if first is None:
                    first = "window (%d, %d): screen %s, picture (%d, %d) %s" % (i, j, got, px, py, want)
    report_mismatch("view at (%d, %d) shows %s scrolled (%d, %d) at %d:%d" % (x0, y0, bmp, sx, sy, num, den),
                    bad, total, first)


def bmp_gap(path, x0, x1, y, r):
    pic = FastBmp(path)
    for x in range(x0 + 1, x1):
        if all(pic.pixel(x, yy) == (0, 0, 0) for yy in range(max(0, y - r), min(pic.h, y + r + 1))):
            print("ok: column %d of %s has no paint near row %d" % (x, path, y))
            return
    fail("%s is painted in every column from %d to %d near row %d" % (path, x0, x1, y))


def bmp_dabs(path, source, points):
    pic, src = FastBmp(path), FastBmp(source)
    if (pic.w, pic.h) != (src.w, src.h):
        fail("%s is %dx%d, the source %dx%d" % (path, pic.w, pic.h, src.w, src.h))
    zero = bytes(pic.w * 3)
    painted = {}
    for y in range(pic.h):
        at = pic.row_at(y)
        if pic.blob[at:at + pic.w * 3] == zero:
            continue
        for x in range(pic.w):
            if pic.pixel(x, y) != (0, 0, 0):
                painted[(x, y)] = pic.pixel(x, y)
    want = {p: src.pixel(*p) for p in points}
    if painted != want:
        fail("painted pixels %s, expected %s" % (sorted(painted.items())[:10], sorted(want.items())))
    print("ok: %s has exactly the dabs %s in the source's colours" % (path, sorted(want)))


def shot_solid(shot, x0, y0, w, h, colour):
    got = Shot(shot).region(x0, y0, w, h)
    bad, first = 0, None
    for y in range(h):
        for x in range(w):
            if got[y][x] != colour:
                bad += 1
                if first is None:
                    first = "(%d, %d): %s" % (x, y, got[y][x])
    report_mismatch("screen region %dx%d at (%d, %d) is %s" % (w, h, x0, y0, colour), bad, w * h, first)


def shot_has_color(shot, x0, y0, w, h, colour):
    got = Shot(shot).region(x0, y0, w, h)
    count = sum(1 for row in got for p in row if p == colour)
    if not count:
        fail("no pixel of %s in the screen region %dx%d at (%d, %d)" % (colour, w, h, x0, y0))
    print("ok: %d pixels of %s in the region" % (count, colour))


def luminance(p):
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]


def shot_edges(shot, x0, y0, source):
    """A black and white edge image of SOURCE (a picture of flat colour areas): white
    only near a strong luminance step, every strong step inside the picture marked,
    weak steps and flat areas black."""
    w, h, rows = read_bmp(source)
    got = Shot(shot).region(x0, y0, w, h)
    white, black = (255, 255, 255), (0, 0, 0)
    strong = [[False] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            for nx, ny in ((x + 1, y), (x, y + 1)):
                if nx < w and ny < h and abs(luminance(rows[y][x]) - luminance(rows[ny][nx])) >= 60:
                    strong[y][x] = strong[ny][nx] = True
    def near(grid_test, x, y, d):
        return any(grid_test(xx, yy) for yy in range(max(0, y - d), min(h, y + d + 1))
                   for xx in range(max(0, x - d), min(w, x + d + 1)))
    whites = 0
    for y in range(h):
        for x in range(w):
            p = got[y][x]
            if p not in (white, black):
                fail("edge view pixel (%d, %d) is %s, neither black nor white" % (x, y, p))
            if p == white:
                whites += 1
                if not near(lambda xx, yy: strong[yy][xx], x, y, 3):
                    fail("edge view pixel (%d, %d) is white away from any strong step" % (x, y))
            elif strong[y][x] and 3 <= x < w - 3 and 3 <= y < h - 3:
                if not near(lambda xx, yy: got[yy][xx] == white, x, y, 2):
                    fail("edge view has no white near the strong step at (%d, %d)" % (x, y))
    if whites == 0:
        fail("edge view has no white pixel")
    print("ok: edge view is black and white, %d white pixels along the strong steps" % whites)


RED = (255, 0, 0)


def shot_marker(shot, x, y):
    s = Shot(shot)
    reds = [(xx, yy) for yy in range(y - 8, y + 9) for xx in range(x - 8, x + 9) if s.pixel(xx, yy) == RED]
    if len(reds) != 25:
        fail("%d red pixels near (%d, %d), expected a 5 x 5 marker" % (len(reds), x, y))
    xs, ys = [p[0] for p in reds], [p[1] for p in reds]
    if max(xs) - min(xs) != 4 or max(ys) - min(ys) != 4:
        fail("the red pixels near (%d, %d) do not form a 5 x 5 square" % (x, y))
    if max(abs(min(xs) + 2 - x), abs(min(ys) + 2 - y)) > 1:
        fail("the marker is centred at (%d, %d), not at (%d, %d)" % (min(xs) + 2, min(ys) + 2, x, y))
    print("ok: red marker at (%d, %d)" % (min(xs) + 2, min(ys) + 2))


def shot_red_line(shot, x0, y0, x1, y1):
    s = Shot(shot)
    box = (min(x0, x1) - 10, min(y0, y1) - 10, max(x0, x1) + 10, max(y0, y1) + 10)
    reds = [(x, y) for y in range(box[1], box[3] + 1) for x in range(box[0], box[2] + 1) if s.pixel(x, y) == RED]
    for x, y in reds:
        if distance_to_segment(x, y, x0, y0, x1, y1) > 2:
            fail("red pixel (%d, %d) is off the line (%d, %d)-(%d, %d)" % (x, y, x0, y0, x1, y1))
    length = max(abs(x1 - x0), abs(y1 - y0))
    if len(reds) < length:
        fail("only %d red pixels along a line of %d" % (len(reds), length))
    print("ok: red line of %d pixels from (%d, %d) to (%d, %d)" % (len(reds), x0, y0, x1, y1))


def shot_crc(shot, x0, y0, w, h):
    s = Shot(shot)
    crc = 0
    for y in range(h):
        start = s.base + (y0 + y) * s.stride + s.bytes * x0
        crc = zlib.crc32(s.blob[start:start + s.bytes * w], crc)
    print("%08x" % crc)


def bmp_solid(path, colour):
    w, h, rows = read_bmp(path)
    bad = sum(1 for row in rows for p in row if p != colour)
    report_mismatch("%s (%dx%d) is all %s" % (path, w, h, colour), bad, w * h, None if not bad else "")


def bmp_equal(a, b):
    wa, ha, ra = read_bmp(a)
    wb, hb, rb = read_bmp(b)
    if (wa, ha) != (wb, hb):
        fail("%s is %dx%d but %s is %dx%d" % (a, wa, ha, b, wb, hb))
    bad, first = 0, None
    for y in range(ha):
        for x in range(wa):
            if ra[y][x] != rb[y][x]:
                bad += 1
                if first is None:
                    first = "(%d, %d): %s vs %s" % (x, y, ra[y][x], rb[y][x])
    report_mismatch("%s equals %s" % (a, b), bad, wa * ha, first)


def distance_to_segment(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / float(dx * dx + dy * dy)))
    cx, cy = x0 + t * dx, y0 + t * dy
    return ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5


def stroke(path, source, x0, y0, x1, y1, radius):
    w, h, rows = read_bmp(path)
    sw, sh, src = read_bmp(source)
    if (w, h) != (sw, sh):
        fail("%s is %dx%d, the source %dx%d" % (path, w, h, sw, sh))
    colours = set(p for row in src for p in row)
    painted = 0
    for y in range(h):
        for x in range(w):
            p = rows[y][x]
            if p == (0, 0, 0):
                continue
            painted += 1
            if distance_to_segment(x, y, x0, y0, x1, y1) > radius:
                fail("pixel (%d, %d) is painted %s, %d or more pixels away from the stroke" % (x, y, p, radius))
            if p not in colours:
                fail("pixel (%d, %d) is painted %s, a colour the source does not have" % (x, y, p))
            # The stroke samples the source where it goes: a dab a few pixels wide takes
            # its colour from within its own reach.
            near = set(src[yy][xx] for yy in range(max(0, y - radius), min(h, y + radius + 1))
                       for xx in range(max(0, x - radius), min(w, x + radius + 1)))
            if p not in near:
                fail("pixel (%d, %d) is painted %s, not a colour of the source near it" % (x, y, p))
    # Paint all along the way, not just somewhere near it.
    steps = max(1, max(abs(x1 - x0), abs(y1 - y0)) // 3)
    for i in range(steps + 1):
        px, py = round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps)
        if not any(rows[yy][xx] != (0, 0, 0) for yy in range(max(0, py - radius), min(h, py + radius + 1))
                   for xx in range(max(0, px - radius), min(w, px + radius + 1))):
            fail("no paint near (%d, %d) on the stroke" % (px, py))
    print("ok: %d pixels painted along the stroke in source colours, black elsewhere" % painted)


def covered(path, source, max_error, max_black, max_white):
    w, h, rows = read_bmp(path)
    sw, sh, src = read_bmp(source)
    if (w, h) != (sw, sh):
        fail("%s is %dx%d, the source %dx%d" % (path, w, h, sw, sh))
    black = sum(1 for row in rows for p in row if p == (0, 0, 0))
    white = sum(1 for row in rows for p in row if p == (255, 255, 255))
    if black > max_black:
        fail("%d pixels of %s are black (at most %d allowed)" % (black, path, max_black))
    if white > max_white:
        fail("%d pixels of %s are pure white (at most %d allowed)" % (white, path, max_white))
    err = sum(abs(a - b) for ra, rb in zip(rows, src) for pa, pb in zip(ra, rb) for a, b in zip(pa, pb))
    mean = err / float(w * h * 3)
    if mean > max_error:
        fail("mean colour error %.2f against the source is above %.2f" % (mean, max_error))
    print("ok: %s covers the picture (black %d, white %d, mean error %.2f)" % (path, black, white, mean))


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        sys.exit(2)
    cmd, a = argv[1], argv[2:]
    ints = lambda xs: [int(v) for v in xs]
    if cmd == "make":
        make(a[0], a[1], int(a[2]), int(a[3]))
    elif cmd == "size":
        w, h, _ = read_bmp(a[0])
        print(w, h)
    elif cmd == "shot-vs-bmp":
        shot_vs_bmp(a[0], int(a[1]), int(a[2]), a[3])
    elif cmd == "shot-near-bmp":
        shot_near_bmp(a[0], int(a[1]), int(a[2]), a[3], int(a[4]))
    elif cmd == "shot-view":
        shot_view(a[0], *ints(a[1:5]), a[5], *ints(a[6:10]))
    elif cmd == "shot-zoomed":
        shot_zoomed(a[0], *ints(a[1:5]), a[5], *ints(a[6:11]))
    elif cmd == "bmp-gap":
        bmp_gap(a[0], *ints(a[1:5]))
    elif cmd == "bmp-dabs":
        bmp_dabs(a[0], a[1], [tuple(int(v) for v in p.split(",")) for p in a[2:]])
    elif cmd == "shot-solid":
        x, y, w, h, r, g, b = ints(a[1:8])
        shot_solid(a[0], x, y, w, h, (r, g, b))
    elif cmd == "shot-has-color":
        x, y, w, h, r, g, b = ints(a[1:8])
        shot_has_color(a[0], x, y, w, h, (r, g, b))
    elif cmd == "shot-edges":
        shot_edges(a[0], int(a[1]), int(a[2]), a[3])
    elif cmd == "shot-crc":
        shot_crc(a[0], *ints(a[1:5]))
    elif cmd == "shot-marker":
        shot_marker(a[0], int(a[1]), int(a[2]))
    elif cmd == "shot-red-line":
        shot_red_line(a[0], *ints(a[1:5]))
    elif cmd == "bmp-solid":
        bmp_solid(a[0], tuple(ints(a[1:4])))
    elif cmd == "bmp-equal":
        bmp_equal(a[0], a[1])
    elif cmd == "stroke":
        stroke(a[0], a[1], *ints(a[2:7]))
    elif cmd == "covered":
        covered(a[0], a[1], float(a[2]), int(a[3]), int(a[4]))
    else:
        fail("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
