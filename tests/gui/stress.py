#!/usr/bin/python3
"""stress.py: throws a seeded random stream of mouse and keyboard input at velmorant.

  stress.py APP SCRATCH [--seed N] [--duration SECONDS] [--actions N] [--quiet-actions N]
                        [--heavy] [--verbose]

Starts a private Xvfb and the program in SCRATCH, then runs actions until the time or
the count is used up: clicks, strokes and direction lines on the canvas (inside the
picture, outside it, past the window's edge), every menu command but "&Quit" by
shortcut, keyboard and mouse, the file chooser (cancelled, or given good, broken,
missing, FIFO and wrongly sized pictures), every widget of both dialogs, "&Paint",
"&Do it", "&Run" with every style and random custom values, typed keys, window moves,
resizes and closes.
Every window the program opens besides its three (alerts, choosers, the About box, menus)
is found and dismissed, so the run never stalls. The first --quiet-actions actions run
without any picture loaded. Afterwards the program must be alive and answering, load and
save a known picture correctly, leave the input files untouched, quit with status 0 and
write no sanitizer report. Exit status 0 when all holds, 1 otherwise.

The plan depends only on the seed (the program's VELMORANT_SEED is derived from it too):
the same seed with --actions N replays the first N actions. SCRATCH/actions.log holds
the seed, the replay command and every action; a failure also leaves a screenshot there.
"""
import argparse
import ctypes
import hashlib
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pixels  # noqa: E402  (the shared BMP and XWD helpers of the GUI tests)

SCREEN_W, SCREEN_H = 1600, 1200
MENU_H = 25
STATUS_H = 22  # the status line under the views
# The question before an unsaved painting is lost; the driver lets the painting go.
QUESTION = "Unsaved Painting"
# A corner no window reaches: a click there closes a menu without picking anything.
EMPTY_SPOT = (SCREEN_W - 3, SCREEN_H - 3)
# Pictures at most this large get "&Paint" and "&Run", so rendering does not dominate.
SMALL_AREA = 120 * 90
# Where the dialogs are kept: below the largest main window, apart from each other.
DIALOG_AREAS = {"Brush Dialog": (0, 660, 560, 880), "Paintly Dialog": (600, 660, 1180, 920)}
MAIN_AREA = (0, 0, 120, 120)
SANITIZER = re.compile(r"Sanitizer|runtime error:|==\d+==ERROR")


class Failure(Exception):
    pass


# ---- X: the window list and window-manager messages, through libX11 -----------------
class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XClassHint(ctypes.Structure):
    _fields_ = [("res_name", ctypes.c_void_p), ("res_class", ctypes.c_void_p)]


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


class Win:
    def __init__(self, wid, name, cls, x, y, w, h):
        # The main window's title names the loaded picture: "Velmorant - pic.bmp".
        if name and name.startswith("Velmorant - "):
            name = "Velmorant"
        self.id, self.name, self.cls = wid, name, cls
        self.x, self.y, self.w, self.h = x, y, w, h

    @property
    def kind(self):
        if self.name in ("Velmorant", "Brush Dialog", "Paintly Dialog"):
            return "own"
        if self.name in ("Open File?", "Save File?"):
            return "chooser"
        if self.name == QUESTION:
            return "question"
        if not self.name and not self.cls:
            return "popup"  # menus, choice lists, tooltips
        return "message"  # alerts, the About box, anything else

    def __repr__(self):
        return "%s %r %dx%d+%d+%d" % (hex(self.id), self.name or self.kind, self.w, self.h, self.x, self.y)


class X:
    def __init__(self, display):
        lib = self.lib = ctypes.CDLL("libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        lib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_void_p)]
        lib.XGetClassHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XClassHint)]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(XEvent)]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        # Windows vanish between listing and asking about them: ignore those errors.
        self._handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        lib.XSetErrorHandler(self._handler)
        deadline = time.time() + 20
        self.dpy = lib.XOpenDisplay(display.encode())
        while not self.dpy and time.time() < deadline:
            time.sleep(0.1)
            self.dpy = lib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise Failure("cannot open display " + display)
        self.root = lib.XDefaultRootWindow(self.dpy)

    def _text(self, ptr):
        if not ptr:
            return ""
        text = ctypes.string_at(ptr).decode("latin-1")
        self.lib.XFree(ptr)
        return text

    def toplevels(self):
        """The mapped top-level windows, bottom of the stack first."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.lib.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(n)):
            return []
        ids = [children[i] for i in range(n.value)]
        if children:
            self.lib.XFree(children)
        wins = []
        for wid in ids:
            a = XWindowAttributes()
            if not self.lib.XGetWindowAttributes(self.dpy, wid, ctypes.byref(a)) or a.map_state != 2:
                continue
            name = ctypes.c_void_p()
            self.lib.XFetchName(self.dpy, wid, ctypes.byref(name))
            hint = XClassHint()
            cls = ""
            if self.lib.XGetClassHint(self.dpy, wid, ctypes.byref(hint)):
                self._text(hint.res_name)
                cls = self._text(hint.res_class)
            wins.append(Win(wid, self._text(name.value), cls, a.x, a.y, a.width, a.height))
        return wins

    def close_window(self, wid):
        """What a window manager's close button sends (ICCCM WM_DELETE_WINDOW)."""
        ev = XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = wid
        ev.xclient.message_type = self.lib.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        ev.xclient.format = 32
        ev.xclient.data[0] = self.lib.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        self.lib.XSendEvent(self.dpy, wid, 0, 0, ctypes.byref(ev))
        self.lib.XSync(self.dpy, 0)


def xdo(*args):
    """xdotool. Pointer positions are kept on the screen (X would clamp them anyway, and
    xdotool reads a negative number as an option, dropping the rest of the chain and so
    leaving a button held). Keys sent to a window that has just gone fail harmlessly;
    anything else failing is the driver's fault."""
    args = [str(a) for a in args]
    for i, a in enumerate(args[:-2]):
        if a == "mousemove" and args[i + 1] != "--window":
            args[i + 1] = str(min(max(int(args[i + 1]), 0), SCREEN_W - 1))
            args[i + 2] = str(min(max(int(args[i + 2]), 0), SCREEN_H - 1))
    done = subprocess.run(["xdotool"] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30)
    if done.returncode != 0 and "--window" not in args:
        raise Failure("xdotool %s failed: %s" % (" ".join(args), done.stderr.decode(errors="replace").strip()))


def intersects(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


# ---- Test pictures ---------------------------------------------------------------------
# name -> (kind, w, h): the pictures a good load must show; all small ones have a twin of
# the same size so edge and another images of the right size come up.
GOOD = {
    "p1x1.bmp": ("blocks", 1, 1), "q1x1.bmp": ("stripes", 1, 1),
    "p1x40.bmp": ("blocks", 1, 40), "q1x40.bmp": ("stripes", 1, 40),
    "p40x1.bmp": ("blocks", 40, 1), "q40x1.bmp": ("stripes", 40, 1),
    "p60x40.bmp": ("blocks", 60, 40), "q60x40.bmp": ("stripes", 60, 40),
    "p120x90.bmp": ("blocks", 120, 90), "q120x90.bmp": ("stripes", 120, 90),
    "p700x500.bmp": ("stripes", 700, 500),
}
# Files no load may accept: not a BMP, empty, cut short, a FIFO, missing.
BROKEN = ["junk.bmp", "empty.bmp", "short.bmp", "fifo.bmp", "missing.bmp"]
# Odd real-world files: accepted or refused, but never a crash.
SAMPLES = {"s-badrle.bmp": "b/badrle.bmp", "s-big.bmp": "b/reallybig.bmp", "s-width.bmp": "b/badwidth.bmp",
           "s-pal8.bmp": "g/pal8.bmp", "s-rgb32.bmp": "g/rgb32.bmp", "s-rgba64.bmp": "q/rgba64.bmp"}
SAMPLES_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "bmp-samples")
KNOWN = "k60x40.bmp"  # loaded and saved after the run


def make_pictures(folder):
    for name, (kind, w, h) in GOOD.items():
        pixels.make(kind, os.path.join(folder, name), w, h)
    pixels.make("blocks", os.path.join(folder, KNOWN), 60, 40)
    pixels.make("junk", os.path.join(folder, "junk.bmp"), 0, 0)
    open(os.path.join(folder, "empty.bmp"), "wb").close()
    with open(os.path.join(folder, "p60x40.bmp"), "rb") as f:
        blob = f.read()
    with open(os.path.join(folder, "short.bmp"), "wb") as f:
        f.write(blob[:len(blob) // 2])
    os.mkfifo(os.path.join(folder, "fifo.bmp"))
    for name, sample in SAMPLES.items():
        path = os.path.join(SAMPLES_DIR, sample)
        if os.path.exists(path):
            shutil.copyfile(path, os.path.join(folder, name))


def fingerprints(folder):
    prints = {}
    for name in sorted(list(GOOD) + [KNOWN, "junk.bmp", "empty.bmp", "short.bmp"] + list(SAMPLES)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                prints[name] = hashlib.sha1(f.read()).hexdigest()
    prints["fifo.bmp"] = "fifo" if os.path.exists(os.path.join(folder, "fifo.bmp")) and \
        not os.path.isfile(os.path.join(folder, "fifo.bmp")) else "changed"
    return prints


def sample_size(path):
    with open(path, "rb") as f:
        blob = f.read(26)
    w, h = struct.unpack_from("<ii", blob, 18)
    return w, abs(h)


def bmp_problem(path, w, h):
    """None when PATH is a complete 24-bit BMP of w x h, else what is wrong."""
    try:
        with open(path, "rb") as f:
            blob = f.read()
    except OSError as e:
        return str(e)
    if len(blob) < 54 or blob[:2] != b"BM":
        return "not a BMP file (%d bytes)" % len(blob)
    off = struct.unpack_from("<I", blob, 10)[0]
    bw, bh = struct.unpack_from("<ii", blob, 18)
    bpp = struct.unpack_from("<H", blob, 28)[0]
    if bpp != 24:
        return "%d bits per pixel" % bpp
    if (bw, abs(bh)) != (w, h):
        return "%dx%d, expected %dx%d" % (bw, abs(bh), w, h)
    need = off + ((w * 3 + 3) & ~3) * h
    if len(blob) < need:
        return "%d bytes, the pixels need %d" % (len(blob), need)
    return None


# ---- The plan: every random choice is made here, from the seed alone -------------------
BRUSH = {  # Brush Dialog widgets: (kind, x, y, w, h, extra)
    "brush": ("choice", 50, 10, 150, 25, 6), "another": ("light", 240, 10, 150, 25, None),
    "clip": ("light", 10, 45, 130, 25, None), "direction": ("choice", 265, 45, 165, 25, 3),
    "size": ("slider", 10, 80, 300, 20, None), "width": ("slider", 10, 110, 300, 20, None),
    "angle": ("slider", 10, 140, 300, 20, None), "alpha": ("slider", 10, 170, 300, 20, None),
    "spacing": ("slider", 20, 220, 140, 20, None), "sizerand": ("light", 220, 205, 110, 22, None),
    "colorrand": ("light", 220, 232, 110, 22, None), "paint": ("button", 345, 220, 60, 20, None),
    "threshold": ("slider", 20, 270, 200, 20, None), "doit": ("button", 345, 270, 60, 20, None),
}
# "&Paint" or "&Run" with no picture loaded shows an alert saying so.
NOTHING_TO_PAINT = "There is nothing to paint yet"
# Item shortcuts of the dialogs' choices. Alt+q ("Scattered Points") is left out: should
# it miss the choice it would reach the main menu's "&Quit".
BRUSH_KEYS = {"brush": "plcmd", "direction": "sgb"}
PAINTLY = {
    "style": ("choice", 50, 10, 120, 20, 5), "stroke": ("choice", 220, 10, 140, 20, 5),
    "run": ("button", 365, 10, 50, 20, None),
}
for _i, _name in enumerate(["threshold", "curvature", "blur", "grid", "minlen", "maxlen", "alpha", "layers", "r0"]):
    PAINTLY[_name] = ("slider", 20, 40 + 25 * _i, 200, 20, None)
for _i, _name in enumerate(["jr", "jg", "jb", "jh", "js", "jv"]):
    PAINTLY[_name] = ("slider", 300 + 30 * (_i % 3), 40 if _i < 3 else 150, 25, 85, None)
PAINTLY_KEYS = {"style": "vewpc", "stroke": "rbcpl"}
PAINTLY_SLIDERS = [n for n, w in PAINTLY.items() if w[0] == "slider"]

KINDS = [  # (kind, weight)
    ("click", 12), ("drag", 12), ("line", 9), ("load", 6), ("load_edge", 3), ("load_another", 3),
    ("save", 4), ("show_dialog", 3), ("display", 4), ("options", 3), ("about", 1.5), ("menu_keys", 2),
    ("menu_mouse", 3), ("brush", 18), ("paintly", 12), ("paintly_run", 3), ("auto_paint", 2),
    ("move", 2), ("close_dialog", 1), ("resize", 1.5), ("type", 3),
]
# Keys typed at random, but not Alt+q.
TYPED = ["Escape", "Tab", "ISO_Left_Tab", "space", "Return", "Up", "Down", "Left", "Right", "Home", "End", "Page_Up",
         "Page_Down", "BackSpace", "Delete", "F1", "F10", "plus", "minus", "0", "5", "a", "e", "s", "x", "z",
         "shift+Tab", "ctrl+a", "ctrl+c", "ctrl+v", "ctrl+z", "alt+x", "alt+Down", "Menu"]


def point(rng, inside=0.6, edge=0.3):
    r = rng.random()
    if r < inside:
        return ("in", rng.random(), rng.random())
    if r < inside + edge:
        return ("edge", rng.uniform(-0.3, 1.3), rng.uniform(-0.3, 1.3))
    return ("screen", rng.random(), rng.random())


def widget_action(rng, widgets, shortcut_keys):
    name = rng.choice(sorted(widgets))
    kind, _, _, _, _, extra = widgets[name]
    a = {"widget": name}
    if kind == "choice":
        a["how"] = rng.choice(["mouse", "keys", "shortcut"] if name in shortcut_keys else ["mouse", "keys"])
        a["item"] = rng.randrange(extra)
        a["letter"] = rng.choice(shortcut_keys.get(name, "x"))
    elif kind == "slider":
        a["how"] = rng.choice(["click", "click", "drag", "keys"])
        a["at"] = (rng.uniform(-0.05, 1.05), rng.random())
        a["path"] = [(rng.uniform(-0.4, 1.4), rng.uniform(-1, 2)) for _ in range(rng.randint(1, 6))]
        a["keys"] = [rng.choice(["Left", "Right", "Up", "Down", "Home", "End", "Page_Up", "Page_Down"])
                     for _ in range(rng.randint(1, 8))]
    else:
        a["at"] = (rng.uniform(0.1, 0.9), rng.uniform(0.2, 0.8))
    return a


def make_action(rng, index, quiet):
    kind = rng.choices([k for k, _ in KINDS], [w for _, w in KINDS])[0]
    if index == quiet:
        return {"kind": "load", "how": "good", "file": "p60x40.bmp"}  # the run's first picture
    a = {"kind": kind}
    pictures = sorted(GOOD)
    if kind == "click":
        a["button"] = rng.choice([1, 1, 1, 2, 3])
        a["at"] = point(rng, 0.8, 0.2)
        a["hold"] = rng.choice([0, 0, 0.03, 0.15])
    elif kind in ("drag", "line"):
        a["button"] = 1 if kind == "drag" else rng.choice([2, 3, 3])
        a["at"] = point(rng, 0.9, 0.1)
        a["path"] = [point(rng) for _ in range(rng.randint(1, 25))]
        a["pause"] = rng.choice([0, 0.005, 0.02])
    elif kind in ("load", "load_edge", "load_another"):
        r = rng.random()
        a["how"] = "cancel" if r < 0.2 else "broken" if r < 0.35 else "sample" if r < 0.45 else "good"
        a["file"] = {"cancel": "", "broken": rng.choice(BROKEN), "sample": rng.choice(sorted(SAMPLES)),
                     "good": rng.choice(pictures)}[a["how"]]
        if index < quiet and kind == "load" and a["how"] in ("good", "sample"):
            a["how"], a["file"] = "cancel", ""  # no picture yet in the first part
    elif kind == "save":
        a["how"] = rng.choice(["cancel", "proposed", "named", "named"])
        a["file"] = rng.choice(["out.bmp", "out2.bmp", "out.bmp", "fifo.bmp"])
    elif kind == "show_dialog":
        a["key"] = rng.choice("bp")
    elif kind == "display":
        a["how"] = rng.choice(["shortcut", "menu"])
        a["letter"] = rng.choice("oea")
    elif kind == "options":
        a["how"] = rng.choice(["shortcut", "menu"])
        a["letter"] = rng.choice("fs")
    elif kind == "about":
        a["how"] = rng.choice(["help", "arrows"])
        a["close"] = rng.choice(["Return", "Escape", "KP_Enter"])
    elif kind == "menu_keys":
        a["keys"] = [rng.choice(["Left", "Right", "Up", "Down", "Home", "End"]) for _ in range(rng.randint(1, 8))]
        a["close"] = rng.choice(["Escape", "click"])
    elif kind == "menu_mouse":
        a["title"] = rng.randrange(4)
        a["item"] = rng.random()
        a["outside"] = rng.random() < 0.2
    elif kind == "brush":
        a.update(widget_action(rng, BRUSH, BRUSH_KEYS))
    elif kind == "paintly":
        a.update(widget_action(rng, PAINTLY, PAINTLY_KEYS))
    elif kind == "paintly_run":
        a["style"] = rng.randrange(5)
        a["stroke"] = rng.randrange(5)
        a["values"] = [(rng.choice(PAINTLY_SLIDERS), rng.random(), rng.random()) for _ in range(rng.randint(0, 8))]
        a["mode"] = rng.choice(["f", "s"])
    elif kind == "auto_paint":
        a["brush"] = rng.randrange(6)
        a["values"] = [(rng.choice(["size", "width", "angle", "alpha", "spacing"]), rng.random(), rng.random())
                       for _ in range(rng.randint(0, 4))]
        a["mode"] = rng.choice(["f", "s"])
    elif kind == "move":
        a["window"] = rng.choice(["Velmorant", "Brush Dialog", "Paintly Dialog"])
        a["to"] = (rng.random(), rng.random())
    elif kind == "resize":
        a["size"] = (rng.random(), rng.random())
    elif kind == "type":
        a["window"] = rng.choice(["Velmorant", "Brush Dialog", "Paintly Dialog"])
        a["keys"] = [rng.choice(TYPED) for _ in range(rng.randint(1, 10))]
    elif kind == "close_dialog":
        a["window"] = rng.choice(["Brush Dialog", "Paintly Dialog"])
        a["how"] = rng.choice(["wm", "Escape"])
    return a


# ---- The driver ---------------------------------------------------------------------------
class Stress:
    def __init__(self, args):
        self.args = args
        self.app = os.path.abspath(args.app)
        self.scratch = os.path.abspath(args.scratch)
        self.xvfb = self.proc = None
        self.log_file = None
        self.picture = None  # (w, h) of the loaded picture, as the window shows it
        self.last_saved = "save.bmp"  # what "Save Image..." proposes
        self.index = 0
        self.counts = {}
        self.titles = None
        self.stderr_seen = 0
        self.t0 = time.time()

    # -- bookkeeping
    def log(self, text):
        line = "[%7.2f] %s" % (time.time() - self.t0, text)
        self.log_file.write(line + "\n")
        self.log_file.flush()
        if self.args.verbose:
            print(line, flush=True)

    def path(self, name):
        return os.path.join(self.scratch, name)

    def stderr_text(self):
        with open(self.path("stderr.txt"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def new_stderr(self):
        text = self.stderr_text()
        new = text[self.stderr_seen:]
        self.stderr_seen = len(text)
        return new

    def screenshot(self, name):
        shot = self.path(name + ".xwd")
        with open(shot, "wb") as f:
            subprocess.run(["xwd", "-root", "-silent"], stdout=f, stderr=subprocess.DEVNULL, timeout=30)
        subprocess.run(["convert", "xwd:" + shot, self.path(name + ".png")], stderr=subprocess.DEVNULL, timeout=60)
        return self.path(name + ".png")

    # -- processes
    def start(self):
        if os.path.isdir(self.scratch):
            shutil.rmtree(self.scratch)
        os.makedirs(self.scratch)
        self.log_file = open(self.path("actions.log"), "w")
        make_pictures(self.scratch)
        self.prints = fingerprints(self.scratch)
        # The display number goes to a file: Xvfb writes it again at every server reset.
        number_file = open(self.path("display.txt"), "w+")
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(number_file.fileno()), "-screen", "0",
                                      "%dx%dx24" % (SCREEN_W, SCREEN_H), "-nolisten", "tcp"],
                                     pass_fds=(number_file.fileno(),), stdout=subprocess.DEVNULL,
                                     stderr=open(self.path("xvfb.log"), "w"))
        number = self.wait(20, lambda: open(self.path("display.txt")).read().strip(), 0.05) \
            if self.xvfb.poll() is None else None
        if not number:
            raise Failure("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number
        self.x = X(os.environ["DISPLAY"])
        env = dict(os.environ, VELMORANT_SEED=str(self.args.seed % 4294967296))
        self.proc = subprocess.Popen([self.app], cwd=self.scratch, env=env, stdout=open(self.path("stdout.txt"), "w"),
                                     stderr=open(self.path("stderr.txt"), "w"))
        if not self.wait(20, lambda: self.own("Velmorant")):
            raise Failure("the main window did not appear")

    def stop(self):
        for p in (self.proc, self.xvfb):
            if p and p.poll() is None:
                p.kill()
                p.wait()

    def alive(self):
        if self.proc.poll() is not None:
            raise Failure("the program ended during the run with status %d (its stderr: %s)" %
                          (self.proc.returncode, self.path("stderr.txt")))

    def hang_report(self, what):
        """Where the program is stuck, for the report."""
        out = self.path("hang-backtrace.txt")
        with open(out, "w") as f:
            subprocess.run(["gdb", "-p", str(self.proc.pid), "-batch", "-ex", "thread apply all bt"],
                           stdout=f, stderr=subprocess.STDOUT, timeout=120)
        raise Failure("%s; the program's stack is in %s" % (what, out))

    # -- windows
    def windows(self):
        return self.x.toplevels()

    def own(self, name):
        for w in self.windows():
            if w.name == name:
                return w
        return None

    def strays(self):
        return [w for w in self.windows() if w.kind != "own"]

    def popups(self):
        return [w for w in self.windows() if w.kind == "popup"]

    def wait(self, seconds, test, step=0.02):
        deadline = time.time() + seconds
        while True:
            got = test()
            if got:
                return got
            if time.time() > deadline:
                return None
            if self.proc:
                self.alive()
            time.sleep(step)

    def main(self):
        w = self.own("Velmorant")
        if not w:
            self.alive()
            raise Failure("the main window is gone")
        return w

    def canvas(self):
        """Screen rectangle of the canvas: the left half under the menu bar."""
        m = self.main()
        return m.x, m.y + MENU_H, max(1, m.w // 2), max(1, m.h - MENU_H - STATUS_H)

    def at(self, p):
        zone, fx, fy = p
        if zone == "screen":
            return int(fx * (SCREEN_W - 1)), int(fy * (SCREEN_H - 1))
        cx, cy, cw, ch = self.canvas()
        if zone == "in":
            return cx + min(int(fx * cw), cw - 1), cy + min(int(fy * ch), ch - 1)
        return cx + int(fx * cw), cy + int(fy * ch)

    def pointer_over(self, w, fx=0.5, fy=0.5):
        xdo("mousemove", w.x + min(int(w.w * fx), w.w - 1), w.y + min(int(w.h * fy), w.h - 1))

    def main_keys(self, *keys):
        """Keys to the main window, with the pointer on its menu bar (keyboard input
        follows the pointer when there is no window manager)."""
        m = self.main()
        xdo("mousemove", m.x + min(20, m.w // 2), m.y + min(12, m.h // 2))
        xdo("key", "--window", m.id, *keys)

    def stolen(self, key):
        """A shortcut typed over the main window that showed nothing in time: the key
        may have met a closing menu's grab, or a dialog widget with the same shortcut
        (Alt+d is also "Scattered Circles"). Counted, not failed: a program that stopped
        answering fails the next check that it answers."""
        self.counts["shortcut without effect"] = self.counts.get("shortcut without effect", 0) + 1
        self.log("   Alt+%s did not reach the main window's menu" % key)

    def new_window(self, before, kind, seconds):
        ids = {w.id for w in before}
        return self.wait(seconds, lambda: next((w for w in reversed(self.windows())
                                                 if w.id not in ids and w.kind == kind), None))

    def settle(self, seconds=30):
        """Dismisses every window that is not one of the program's three, and keeps the
        dialogs off the main window. Fails when that cannot be done in time."""
        deadline = time.time() + seconds
        first_seen = {}
        while True:
            self.alive()
            wins = self.windows()
            strays = [w for w in wins if w.kind != "own"]
            if not strays:
                break
            if time.time() > deadline:
                self.hang_report("windows that would not go away: %s" % strays)
            w = strays[-1]  # the top one: a modal window takes input before those under it
            first_seen.setdefault(w.id, time.time())
            age = time.time() - first_seen[w.id]
            if w.kind == "question" and age > 0.05:
                self.pointer_over(w, 0.1, 0.5)
                xdo("key", "--window", w.id, "alt+d")
                self.log("   discarded the painting %r" % w)
            elif w.kind == "chooser" and age > 0.05:
                self.pointer_over(w, 0.3, 0.3)
                xdo("key", "--window", w.id, "Escape")
                self.log("   dismissed chooser %r" % w)
            elif w.kind == "message" and age > 0.05:
                self.pointer_over(w, 0.1, 0.5)
                xdo("key", "--window", w.id, "Return")
                self.log("   dismissed window %r" % w)
            elif w.kind == "popup" and age > 0.3:
                xdo("mousemove", *EMPTY_SPOT, "click", 1)
                self.log("   closed menu %r" % w)
            else:
                time.sleep(0.03)
                continue
            self.wait(3, lambda: w.id not in {v.id for v in self.windows()})
        self.place_dialogs()

    def place_dialogs(self):
        m = self.main()
        main_rect = (m.x, m.y, m.x + m.w, m.y + m.h)
        for w in self.windows():
            if w.name not in DIALOG_AREAS:
                continue
            x0, y0, x1, y1 = DIALOG_AREAS[w.name]
            if intersects(main_rect, (w.x, w.y, w.x + w.w, w.y + w.h)) or not (x0 <= w.x <= x1 and y0 <= w.y <= y1):
                xdo("windowmove", w.id, x0, y0)
                self.wait(3, lambda: (lambda v: v and v.x == x0 and v.y == y0)(self.own(w.name)))

    def responsive(self, seconds):
        """The program answers: the Help menu opens and closes. Nothing changes."""
        deadline = time.time() + seconds
        while True:
            if time.time() > deadline:
                self.hang_report("the program did not answer within %d seconds" % seconds)
            self.settle(max(5, deadline - time.time()))
            before = self.windows()
            self.main_keys("alt+h")  # no dialog has an Alt+h shortcut
            # Asked again every few seconds: a key that meets the grab of a menu that is
            # just closing is lost. A busy program takes the keys in when it is done.
            if self.new_window(before, "popup", min(5, max(0.5, deadline - time.time()))):
                break
        for p in self.popups():
            xdo("key", "--window", p.id, "Escape")
        if not self.wait(3, lambda: not self.popups()):
            xdo("mousemove", *EMPTY_SPOT, "click", 1)

    # -- the file chooser
    def chooser(self, title, name, seconds=10):
        """Answers the chooser: NAME typed and accepted, "" for the proposed name, None
        to cancel. False when no chooser came."""
        c = self.wait(seconds, lambda: next((w for w in self.windows() if w.name == title), None))
        if not c:
            return False
        self.pointer_over(c, 0.3, 0.3)
        if name is None:
            xdo("key", "--window", c.id, "Escape")
        else:
            if name:
                # The chooser completes what is typed; replacing the selected text first
                # keeps the name as typed.
                xdo("key", "--window", c.id, "x", "End", "BackSpace")
                xdo("type", "--window", c.id, name)
            xdo("key", "--window", c.id, "Return")
        if not self.wait(20, lambda: not any(w.id == c.id for w in self.windows())):
            self.hang_report("the \"%s\" chooser did not close" % title)
        return True

    def answer_question(self, before, seconds=3):
        """A new picture over a painting changed since it was saved asks first: Discard.
        Waits until the question came and went, or the load showed (an alert, a new
        size), or a moment passed (a picture of the same size shows nothing new)."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            q = next((w for w in self.windows() if w.kind == "question"), None)
            if q:
                self.pointer_over(q, 0.1, 0.5)
                xdo("key", "--window", q.id, "alt+d")
                self.log("   discarded the painting")
                self.wait(10, lambda: not any(w.id == q.id for w in self.windows()))
                return
            if self.stderr_text()[self.stderr_seen:] or any(w.kind == "message" for w in self.windows()):
                return
            m = self.main()
            if (m.w, m.h) != (before.w, before.h):
                return
            time.sleep(0.03)

    def expect_alert(self, text, seconds=10):
        """An alert saying TEXT (also on stderr); dismissed with Return."""
        got = self.wait(seconds, lambda: text in self.stderr_text()[self.stderr_seen:])
        if not got:
            raise Failure("no alert saying \"%s\"" % text)
        alert = self.wait(seconds, lambda: next((w for w in self.windows() if w.kind == "message"), None))
        if not alert:
            raise Failure("\"%s\" was reported on stderr but no alert window came" % text)
        self.new_stderr()
        self.settle()

    def show_picture_check(self, w, h, name):
        """The window fits the picture and the source view shows it."""
        if not self.wait(30, lambda: (lambda m: m.w == 2 * w and m.h == h + MENU_H + STATUS_H)(self.main())):
            m = self.main()
            raise Failure("after loading %s (%dx%d) the window is %dx%d" % (name, w, h, m.w, m.h))
        if w * h > SMALL_AREA or name is None:
            return
        if not self.wait(10, lambda: self.screen_shows(self.main().x + w, self.main().y + MENU_H, name), 0.2):
            raise Failure("the source view does not show %s" % name)

    def screen_shows(self, x0, y0, name):
        """The screen at (x0, y0) holds the picture NAME, pixel for pixel."""
        shot = self.path("check.xwd")
        with open(shot, "wb") as f:
            subprocess.run(["xwd", "-root", "-silent"], stdout=f, stderr=subprocess.DEVNULL, timeout=30)
        s = pixels.Shot(shot)
        w, h, rows = pixels.read_bmp(self.path(name))
        return all(s.pixel(x0 + x, y0 + y) == rows[y][x] for y in range(h) for x in range(w))

    def canvas_check(self, name):
        """After a save the canvas must show exactly the painting that was saved (when
        the window has the picture's size: a resized one shows part of it, or more)."""
        w, h = self.picture
        m = self.main()
        if w * h > SMALL_AREA or (m.w, m.h) != (2 * w, h + MENU_H + STATUS_H):
            return
        # A zoom picked from the Display menu shows the painting larger or smaller: back
        # to 1:1 first ("Actual Size").
        self.main_keys("ctrl+1")
        if not self.wait(10, lambda: self.screen_shows(self.main().x, self.main().y + MENU_H, name), 0.2):
            raise Failure("the canvas does not show the painting just saved as %s" % name)

    # -- actions
    def act(self, a):
        getattr(self, "do_" + a["kind"])(a)

    def do_click(self, a):
        x, y = self.at(a["at"])
        cmd = ["mousemove", x, y, "mousedown", a["button"]]
        if a["hold"]:
            cmd += ["sleep", a["hold"]]
        xdo(*cmd, "mouseup", a["button"])
        self.after_stray_press(a)

    def after_stray_press(self, a):
        """A press off the canvas may open a menu of the menu bar, a little later than
        settle looks: wait until the program has taken the input in."""
        if a["at"][0] != "in":
            self.responsive(30)

    def do_drag(self, a):
        x, y = self.at(a["at"])
        cmd = ["mousemove", x, y, "mousedown", a["button"]]
        for p in a["path"]:
            cmd += ["mousemove"] + list(self.at(p))
            if a["pause"]:
                cmd += ["sleep", a["pause"]]
        xdo(*cmd, "mouseup", a["button"])
        self.after_stray_press(a)

    do_line = do_drag

    def load(self, key, a):
        m = self.main()
        size_before = (m.w, m.h)
        self.new_stderr()
        self.main_keys("alt+" + key)
        name = None if a["how"] == "cancel" else a["file"]
        if not self.chooser("Open File?", name):
            return self.stolen(key)
        if a["how"] == "cancel":
            return
        if key == "l":
            self.answer_question(m)
        if a["how"] == "broken":
            self.expect_alert("Can't load")
            m = self.main()
            if (m.w, m.h) != size_before:
                raise Failure("a refused load changed the window from %dx%d to %dx%d" % (size_before + (m.w, m.h)))
            return
        self.settle()
        said = self.new_stderr()
        if a["how"] == "sample":
            # Taken or refused, as the reader decides; a taken one is the new picture.
            if key == "l" and "Can't load" not in said:
                w, h = sample_size(self.path(a["file"]))
                self.show_picture_check(w, h, None)
                self.picture = (w, h)
            return
        if "Can't load" in said:
            raise Failure("a good picture was refused: " + said.strip())
        w, h = GOOD[a["file"]][1:]
        if key == "l":
            self.show_picture_check(w, h, a["file"])
            self.picture = (w, h)
        elif self.picture != (w, h) and "Different dimension!" not in said:
            self.expect_alert("Different dimension!")
        elif self.picture == (w, h) and said.strip():
            raise Failure("a fitting picture was refused: " + said.strip())

    def do_load(self, a):
        self.load("l", a)
        if a["how"] == "good":
            self.responsive(120)  # the canvas gets its framebuffer in the next draw

    def do_load_edge(self, a):
        self.load("e", a)

    def do_load_another(self, a):
        self.load("a", a)

    def do_save(self, a):
        target = self.last_saved if a["how"] == "proposed" else a["file"]
        if target != "fifo.bmp" and os.path.exists(self.path(target)):
            os.remove(self.path(target))
        self.new_stderr()
        self.main_keys("alt+s")
        if not self.chooser("Save File?", {"cancel": None, "proposed": ""}.get(a["how"], target)):
            return self.stolen("s")
        if a["how"] == "cancel":
            return
        if self.picture is None:
            self.expect_alert("nothing to save")
            if target != "fifo.bmp" and os.path.exists(self.path(target)):
                raise Failure("a file was written with no picture loaded")
            return
        if target == "fifo.bmp":  # nobody reads from it
            self.expect_alert("no program is reading")
            return
        w, h = self.picture
        if not self.wait(30, lambda: bmp_problem(self.path(target), w, h) is None, 0.05):
            raise Failure("the saved %s is wrong: %s" % (target, bmp_problem(self.path(target), w, h)))
        leftovers = [n for n in os.listdir(self.scratch) if n.startswith(target + ".")]
        if leftovers:
            raise Failure("saving left temporary files: %s" % leftovers)
        self.last_saved = target
        self.canvas_check(target)

    def do_show_dialog(self, a):
        self.main_keys("alt+" + a["key"])
        name = "Brush Dialog" if a["key"] == "b" else "Paintly Dialog"
        if not self.wait(10, lambda: self.own(name)):
            self.stolen(a["key"])

    def menu(self, title_key, *keys):
        """Opens a menu of the main window with Alt+TITLE_KEY and sends KEYS to the open
        menu (never to the main window, where Escape would end the program)."""
        before = self.windows()
        self.main_keys("alt+" + title_key)
        if not self.new_window(before, "popup", 5):
            self.stolen(title_key)
            return False
        for k in keys:
            pops = self.popups()
            if not pops:
                break
            ids = {p.id for p in pops}
            xdo("key", "--window", pops[-1].id, k)
            if k in ("Left", "Right"):  # the next menu's title box and list replace these
                self.wait(3, lambda: (lambda now: len(now) >= 2 and ids.isdisjoint(now))(
                    {p.id for p in self.popups()}))
            elif len(k) == 1:  # an item's letter closes the menu
                self.wait(3, lambda: not self.popups())
        return True

    def do_display(self, a):
        if a["how"] == "shortcut" and a["letter"] == "o":
            self.main_keys("alt+o")
        else:
            self.menu("d", a["letter"])

    def do_options(self, a):
        if a["how"] == "shortcut" and a["letter"] == "f":
            self.main_keys("alt+f")
        else:
            self.menu("d", "Right", a["letter"])

    def do_about(self, a):
        before = self.windows()
        if not (self.menu("h", "a") if a["how"] == "help" else self.menu("d", "Right", "Right", "a")):
            return False
        about = self.new_window(before, "message", 10)
        if not about:
            self.log("   no About box")  # a hang shows in the next check that the program answers
            return False
        self.pointer_over(about, 0.05, 0.5)
        xdo("key", "--window", about.id, a["close"])
        if not self.wait(5, lambda: not any(w.id == about.id for w in self.windows())):
            self.log("   the About box stayed after %s" % a["close"])
        return True

    def do_menu_keys(self, a):
        if self.menu("d", *a["keys"]) and a["close"] == "Escape":
            for p in self.popups()[-1:]:
                xdo("key", "--window", p.id, "Escape")

    def calibrate_titles(self):
        """Where the four menu titles are on the menu bar: each menu's title box opens at
        its title. Read once, by keyboard."""
        self.titles = []
        before = self.windows()
        self.main_keys("alt+d")
        if not self.new_window(before, "popup", 10):
            raise Failure("Alt+d opened no menu")
        m = self.main()
        for k in ["Left", "Right", "Right", "Right"]:
            pops = self.popups()
            ids = {p.id for p in pops}
            xdo("key", "--window", pops[-1].id, k)
            if not self.wait(5, lambda: (lambda now: len(now) >= 2 and ids.isdisjoint(now))(
                    {p.id for p in self.popups()})):
                raise Failure("%s in the menu bar opened no other menu" % k)
            title = min(self.popups(), key=lambda p: p.h)  # the title box, above the item list
            self.titles.append((title.x - m.x, title.w))
        for p in self.popups():
            xdo("key", "--window", p.id, "Escape")
        self.wait(3, lambda: not self.popups())
        self.log("   menu titles at %s" % self.titles)

    def do_menu_mouse(self, a):
        m = self.main()
        x, w = self.titles[a["title"]]
        if x + w > m.w:
            self.log("   skipped: the title is cut off by a narrow window")
            return
        before = self.windows()
        xdo("mousemove", m.x + x + w // 2, m.y + MENU_H // 2, "click", 1)
        if not self.new_window(before, "popup", 5):
            return
        pops = self.popups()
        items = max(pops, key=lambda p: p.h)
        if a["outside"]:
            xdo("mousemove", *EMPTY_SPOT, "click", 1)
            return
        # The File menu's last item is "&Quit": pick only in its upper part.
        share = 0.7 if a["title"] == 0 else 1.0
        xdo("mousemove", items.x + items.w // 2, items.y + 3 + int(a["item"] * share * (items.h - 6)), "click", 1)

    def dialog(self, name, key):
        """The dialog, shown (by its menu shortcut) and placed off the main window."""
        d = self.own(name)
        if not d:
            self.main_keys("alt+" + key)
            if not self.wait(10, lambda: self.own(name)):
                # Lost, or taken by the other dialog: with that one closed no widget
                # but the menu's item has the shortcut.
                self.stolen(key)
                self.close_dialogs()
                self.main_keys("alt+" + key)
                if not self.wait(10, lambda: self.own(name)):
                    raise Failure("neither Alt+%s nor the File menu showed the %s" % (key, name))
            self.place_dialogs()
            d = self.own(name)
        return d

    def choice(self, d, widget, a, keys):
        _, x, y, w, h, n = widget
        before = self.windows()
        if a["how"] == "shortcut":
            self.pointer_over(d, 0.99, 0.5)
            xdo("key", "--window", d.id, "alt+" + a["letter"])
            return
        xdo("mousemove", d.x + x + w // 2, d.y + y + h // 2, "click", 1)
        popup = self.new_window(before, "popup", 1.0)
        if not popup:
            return  # inactive
        if a["how"] == "mouse":
            xdo("mousemove", popup.x + popup.w // 2, popup.y + int((a["item"] + 0.5) * popup.h / n), "click", 1)
        else:
            steps = a["item"] - n // 2
            xdo("key", "--window", popup.id, *(["Down"] * steps if steps > 0 else ["Up"] * -steps), "Return")

    def slider(self, d, widget, a):
        _, x, y, w, h, _ = widget

        def spot(fx, fy):
            return d.x + x + int(fx * w), d.y + y + int(fy * h)
        if a["how"] == "click":
            xdo("mousemove", *spot(*a["at"]), "click", 1)
        elif a["how"] == "drag":
            cmd = ["mousemove"] + list(spot(*a["at"])) + ["mousedown", 1]
            for p in a["path"]:
                cmd += ["mousemove"] + list(spot(*p)) + ["sleep", 0.01]
            xdo(*cmd, "mouseup", 1)
        else:
            xdo("mousemove", *spot(*a["at"]), "click", 1)
            xdo("key", "--window", d.id, *a["keys"])

    def set_slider(self, d, widget, fx, fy):
        """Moves a slider to the fraction FX of its track (vertical ones: FY)."""
        _, x, y, w, h, _ = widget
        if h > w:  # the value box is on top of a vertical slider
            xdo("mousemove", d.x + x + w // 2, d.y + y + 25 + int(fy * (h - 26)), "click", 1)
        else:
            xdo("mousemove", d.x + x + 35 + int(fx * (w - 36)), d.y + y + h // 2, "click", 1)

    def close_dialogs(self):
        for name in DIALOG_AREAS:
            w = self.own(name)
            if w:
                self.x.close_window(w.id)
                if not self.wait(5, lambda: not self.own(name)):
                    raise Failure("the window manager's close did not hide the " + name)

    def small_picture(self):
        return self.picture is None or self.picture[0] * self.picture[1] <= SMALL_AREA or self.args.heavy

    def after_heavy(self, name):
        if not self.wait(10, lambda: not self.own(name)):
            self.log("   the %s stayed open" % name)
        self.responsive(self.args.render_timeout)

    def do_brush(self, a):
        d = self.dialog("Brush Dialog", "b")
        widget = BRUSH[a["widget"]]
        if widget[0] == "choice":
            self.choice(d, widget, a, BRUSH_KEYS)
        elif widget[0] == "slider":
            self.slider(d, widget, a)
        elif a["widget"] == "paint" and not self.small_picture():
            self.log("   skipped: the picture is too large to paint in a stress run")
        else:
            _, x, y, w, h, _ = widget
            xdo("mousemove", d.x + x + int(a["at"][0] * w), d.y + y + int(a["at"][1] * h), "click", 1)
            if a["widget"] == "paint":
                if self.picture is None:
                    self.expect_alert(NOTHING_TO_PAINT)
                self.after_heavy("Brush Dialog")

    def do_paintly(self, a):
        d = self.dialog("Paintly Dialog", "p")
        widget = PAINTLY[a["widget"]]
        if widget[0] == "choice":
            self.choice(d, widget, a, PAINTLY_KEYS)
        elif widget[0] == "slider":
            self.slider(d, widget, a)
        elif not self.small_picture():
            self.log("   skipped: the picture is too large to run Paintly in a stress run")
        else:
            _, x, y, w, h, _ = widget
            xdo("mousemove", d.x + x + int(a["at"][0] * w), d.y + y + int(a["at"][1] * h), "click", 1)
            self.after_heavy("Paintly Dialog")

    def set_mode(self, mode):
        if mode == "f":
            self.main_keys("alt+f")
        else:
            self.menu("d", "Right", "s")

    def do_paintly_run(self, a):
        if not self.small_picture():
            self.log("   skipped: the picture is too large to run Paintly in a stress run")
            return
        self.set_mode(a["mode"])
        self.settle()
        d = self.dialog("Paintly Dialog", "p")
        self.choice(d, PAINTLY["style"], {"how": "mouse", "item": a["style"]}, {})
        self.wait(2, lambda: not self.popups())
        if a["style"] == 4:
            self.choice(d, PAINTLY["stroke"], {"how": "mouse", "item": a["stroke"]}, {})
            self.wait(2, lambda: not self.popups())
            for name, fx, fy in a["values"]:
                self.set_slider(d, PAINTLY[name], fx, fy)
        self.settle()
        d = self.dialog("Paintly Dialog", "p")
        _, x, y, w, h, _ = PAINTLY["run"]
        before_out = os.path.getsize(self.path("stdout.txt"))
        xdo("mousemove", d.x + x + w // 2, d.y + y + h // 2, "click", 1)
        if self.picture is None:
            self.expect_alert(NOTHING_TO_PAINT)
        self.after_heavy("Paintly Dialog")
        if self.picture is None and not self.wait(5, lambda: b"Can't run zelkin on null image." in
                                                  open(self.path("stdout.txt"), "rb").read()[before_out:]):
            raise Failure("\"&Run\" without a picture did not say so")

    def do_auto_paint(self, a):
        if not self.small_picture():
            self.log("   skipped: the picture is too large to paint in a stress run")
            return
        self.set_mode(a["mode"])
        self.settle()
        d = self.dialog("Brush Dialog", "b")
        self.choice(d, BRUSH["brush"], {"how": "mouse", "item": a["brush"]}, {})
        self.wait(2, lambda: not self.popups())
        for name, fx, fy in a["values"]:
            self.set_slider(d, BRUSH[name], fx, fy)
        self.settle()
        d = self.dialog("Brush Dialog", "b")
        _, x, y, w, h, _ = BRUSH["paint"]
        xdo("mousemove", d.x + x + w // 2, d.y + y + h // 2, "click", 1)
        if self.picture is None:
            self.expect_alert(NOTHING_TO_PAINT)
        self.after_heavy("Brush Dialog")

    def do_move(self, a):
        w = self.own(a["window"])
        if not w:
            self.log("   skipped: not shown")
            return
        x0, y0, x1, y1 = MAIN_AREA if a["window"] == "Velmorant" else DIALOG_AREAS[a["window"]]
        x, y = x0 + int(a["to"][0] * (x1 - x0)), y0 + int(a["to"][1] * (y1 - y0))
        xdo("windowmove", w.id, x, y)
        if not self.wait(5, lambda: (lambda v: v and v.x == x and v.y == y)(self.own(a["window"]))):
            self.log("   the window did not reach %d, %d" % (x, y))

    def do_resize(self, a):
        """What a window manager does when the user drags the main window's border."""
        m = self.main()
        w, h = 2 + int(a["size"][0] * 1000), MENU_H + STATUS_H + 1 + int(a["size"][1] * 500)
        xdo("windowsize", m.id, w, h)
        if not self.wait(5, lambda: (lambda v: (v.w, v.h) == (w, h))(self.main())):
            m = self.main()
            self.log("   the window is %dx%d, not %dx%d" % (m.w, m.h, w, h))

    def do_type(self, a):
        w = self.own(a["window"])
        if not w:
            self.log("   skipped: not shown")
            return
        if w.name != "Velmorant" and not self.small_picture():
            # Space, Return or a letter can press "&Paint", "&Do it" or "&Run".
            self.log("   skipped: the picture is too large to risk a paint in a stress run")
            return
        if w.name == "Velmorant":
            xdo("mousemove", w.x + min(20, w.w // 2), w.y + min(12, w.h // 2))
        else:
            self.pointer_over(w, 0.99, 0.5)
        xdo("key", "--window", w.id, *a["keys"])
        if w.name != "Velmorant":
            self.responsive(self.args.render_timeout)  # the keys may have started a paint or a run

    def do_close_dialog(self, a):
        w = self.own(a["window"])
        if not w:
            self.log("   skipped: not shown")
            return
        for attempt in range(2):
            if a["how"] == "wm":
                self.x.close_window(w.id)
            else:
                self.pointer_over(w, 0.5, 0.95)
                xdo("key", "--window", w.id, "Escape")
            if self.wait(5, lambda: not self.own(a["window"])):
                return
            self.settle()  # an open menu takes the Escape; try again with it gone
            w = self.own(a["window"]) or w
        raise Failure("%s did not close the %s" % (a["how"], a["window"]))

    # -- the run
    def sequence(self):
        rng = random.Random(self.args.seed)
        if self.args.actions is None and self.args.duration is None:
            self.args.duration = 40
        end = time.time() + (self.args.duration or 0)
        self.calibrate_titles()
        while True:
            if self.args.actions is not None and self.index >= self.args.actions:
                break
            if self.args.duration is not None and time.time() >= end:
                break
            a = make_action(rng, self.index, self.args.quiet_actions)
            self.log("#%d %s" % (self.index, " ".join("%s=%s" % (k, v) for k, v in a.items())))
            self.act(a)
            self.settle()
            self.counts[a["kind"]] = self.counts.get(a["kind"], 0) + 1
            self.index += 1
            if self.index % 10 == 0:
                self.check_stderr()
                self.responsive(60)

    def check_stderr(self):
        text = self.stderr_text()
        if SANITIZER.search(text):
            raise Failure("a sanitizer report on stderr:\n" + "\n".join(text.splitlines()[-40:]))

    def finish(self):
        self.log("== after the run: alive, answering, load, save, quit")
        self.alive()
        self.settle()
        self.close_dialogs()  # so that no dialog widget can take the shortcuts below
        self.responsive(60)
        # A key that comes while a menu just closed still holds its grab is lost: once more.
        if not self.do_about({"how": "help", "close": "Return"}):
            self.settle()
            if not self.do_about({"how": "help", "close": "Return"}):
                raise Failure("\"&About\" showed nothing")
        self.settle()
        self.new_stderr()
        self.main_keys("alt+l")
        if not self.chooser("Open File?", KNOWN, 60):
            raise Failure("Alt+l opened no chooser")
        self.show_picture_check(60, 40, KNOWN)
        self.picture = (60, 40)
        self.responsive(60)
        if "Can't load" in self.new_stderr():
            raise Failure("the known picture was refused")
        self.main_keys("alt+s")
        if not self.chooser("Save File?", "final.bmp", 60):
            raise Failure("Alt+s opened no chooser")
        if not self.wait(30, lambda: bmp_problem(self.path("final.bmp"), 60, 40) is None, 0.05):
            raise Failure("final.bmp is wrong: %s" % bmp_problem(self.path("final.bmp"), 60, 40))
        self.canvas_check("final.bmp")
        changed = [n for n, v in fingerprints(self.scratch).items() if self.prints.get(n) != v]
        if changed:
            raise Failure("input files changed: %s" % changed)
        self.settle()
        self.main_keys("alt+q")
        try:
            status = self.proc.wait(10)
        except subprocess.TimeoutExpired:
            # Still running: the exit may be slow (the leak check), or the key was lost
            # to a closing menu's grab while the window stays up.
            m = self.own("Velmorant")
            if m:
                xdo("key", "--window", m.id, "alt+q")
            try:
                status = self.proc.wait(60)
            except subprocess.TimeoutExpired:
                self.hang_report("the program did not end within 60 seconds of Alt+q")
        if status != 0:
            raise Failure("the program ended with status %d" % status)
        self.check_stderr()

    def run(self):
        ok = False
        try:
            self.start()
            self.log("seed %d; replay: %s %s %s --seed %d --actions N" %
                     (self.args.seed, sys.argv[0], self.app, self.scratch, self.args.seed))
            self.sequence()
            self.finish()
            ok = True
        except Failure as e:
            self.report_failure(str(e))
        except Exception as e:  # the driver's own fault, still with the evidence
            self.report_failure("driver error: %r" % e)
            raise
        finally:
            self.stop()
        took = time.time() - self.t0
        summary = "seed %d: %d actions in %.0f s (%s)" % (self.args.seed, self.index, took,
                                                          ", ".join("%s %d" % kv for kv in sorted(self.counts.items())))
        self.log(summary)
        print(("PASS " if ok else "FAIL ") + summary)
        return ok

    def report_failure(self, message):
        print("FAIL: %s" % message)
        print("during action #%d; seed %d; replay the first %d actions with:" % (self.index, self.args.seed, self.index + 1))
        print("  %s %s %s --seed %d --actions %d" % (sys.argv[0], self.app, self.scratch, self.args.seed, self.index + 1))
        if self.log_file:
            self.log("FAIL: " + message)
            print("actions: " + self.path("actions.log"))
        try:
            print("screenshot: " + self.screenshot("failure"))
        except Exception:
            pass
        for name in ("stdout.txt", "stderr.txt"):
            if os.path.exists(self.path(name)):
                print("--- program %s (last lines)" % name)
                with open(self.path(name), "rb") as f:
                    print("\n".join(f.read().decode("utf-8", "replace").splitlines()[-25:]))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("app")
    p.add_argument("scratch")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--duration", type=float, help="seconds of actions (40 when --actions is not given)")
    p.add_argument("--actions", type=int, help="at most this many actions (to replay a run)")
    p.add_argument("--quiet-actions", type=int, default=25, help="actions before the first picture")
    p.add_argument("--render-timeout", type=float, default=300, help="seconds a paint or Paintly run may take")
    p.add_argument("--heavy", action="store_true", help="paint and run Paintly on large pictures too")
    p.add_argument("--verbose", action="store_true", help="print the actions as they run")
    args = p.parse_args()
    sys.exit(0 if Stress(args).run() else 1)


if __name__ == "__main__":
    main()
