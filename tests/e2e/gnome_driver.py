"""Drives a headless GNOME Shell for the end-to-end tests (tools/lib/gnome.sh):
real input through mutter's remote-desktop API, the screen's pixels through
the shell's own screenshot service, the program's windows and picked color
through the accessibility bus (AT-SPI). Reads one command a line on stdin and
answers each with one line on stdout ("ok", a value, or "error: ...").

  move X Y          the pointer to (X, Y), the monitor's device pixels
  press B / release B
                    button B (1 left, 2 middle, 3 right)
  key NAME...       presses the keys together, then lets them go in the
                    reverse order (names below: alt, s, esc, return, a, ...)
  pixel X Y         the screen's color at device pixel (X, Y) as RRGGBB
  overview          "true" while the shell's overview shows
  windows TITLE     how many showing windows of the program have that title
  changed TOP       the box "x y w h" below row TOP where the screen differs
                    from the coordinate pattern of the background, or "none"
  shot FILE         a picture of the whole screen, the pointer in it, as PNG
  text TITLE        the texts in the program's window of that title
  active TITLE      "true" while the program's window of that title is active
  color             the accessible description of the preview ("Current
                    color"), the picked color as the program reads it aloud

The remote-desktop session lives as long as this process's bus connection,
so one process serves a whole test. The coordinate pattern is pattern.py's, from
the test library's folder (gnome.sh puts it on PYTHONPATH).
"""
import os
import sys
import tempfile
import time

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib  # noqa: E402
from pattern import coordinates_row  # noqa: E402

BUTTONS = {"1": 272, "2": 274, "3": 273}  # evdev BTN_LEFT, BTN_MIDDLE, BTN_RIGHT
KEYS = {"esc": 1, "escape": 1, "return": 28, "enter": 28, "alt": 56, "s": 31, "a": 30,
        "tab": 15, "down": 108, "space": 57}
APP_NAME = "Kromlo"

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(dest, path, iface, method, args, reply=None, timeout=5000):
    return bus.call_sync(dest, path, iface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, timeout, None)


class Input:
    def __init__(self):
        rd = call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                  "org.gnome.Mutter.RemoteDesktop", "CreateSession", None, "(o)").unpack()[0]
        self.session = rd
        sid = call("org.gnome.Mutter.RemoteDesktop", rd, "org.freedesktop.DBus.Properties",
                   "Get", GLib.Variant("(ss)", ("org.gnome.Mutter.RemoteDesktop.Session",
                                                "SessionId")), "(v)").unpack()[0]
        sc = call("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast",
                  "org.gnome.Mutter.ScreenCast", "CreateSession",
                  GLib.Variant("(a{sv})", ({"remote-desktop-session-id":
                                            GLib.Variant("s", sid)},)), "(o)").unpack()[0]
        self.stream = call("org.gnome.Mutter.ScreenCast", sc,
                           "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                           GLib.Variant("(sa{sv})", ("", {})), "(o)").unpack()[0]
        self.rd("Start", None)
        time.sleep(0.5)  # the stream's first frame, before absolute motion counts

    def rd(self, method, args):
        call("org.gnome.Mutter.RemoteDesktop", self.session,
             "org.gnome.Mutter.RemoteDesktop.Session", method, args)

    def move(self, x, y):
        self.rd("NotifyPointerMotionAbsolute",
                GLib.Variant("(sdd)", (self.stream, float(x), float(y))))

    def button(self, b, down):
        self.rd("NotifyPointerButton", GLib.Variant("(ib)", (BUTTONS[b], down)))

    def key(self, code, down):
        self.rd("NotifyKeyboardKeycode", GLib.Variant("(ub)", (code, down)))


def pixel(x, y):
    fd, path = tempfile.mkstemp(suffix=".png")
    os.close(fd)
    try:
        call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
             "org.gnome.Shell.Screenshot", "ScreenshotArea",
             GLib.Variant("(iiiibs)", (x, y, 1, 1, False, path)), "(bs)")
        pb = GdkPixbuf.Pixbuf.new_from_file(path)
        data = pb.get_pixels()
        return "%02X%02X%02X" % (data[0], data[1], data[2])
    finally:
        os.unlink(path)


def changed(top):
    """The box "x y w h" of the screen below row `top` that differs from the
    coordinate pattern (the windows on it), or "none"."""
    fd, path = tempfile.mkstemp(suffix=".png")
    os.close(fd)
    try:
        call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
             "org.gnome.Shell.Screenshot", "Screenshot",
             GLib.Variant("(bbs)", (False, False, path)), "(bs)")
        pb = GdkPixbuf.Pixbuf.new_from_file(path)
    finally:
        os.unlink(path)
    w, h, n, stride = pb.get_width(), pb.get_height(), pb.get_n_channels(), pb.get_rowstride()
    data = pb.get_pixels()
    box = None
    for y in range(top, h):
        line = data[y * stride:y * stride + n * w]
        if n == 4:
            line = bytes(b for i, b in enumerate(line) if i % 4 != 3)
        want = bytes(coordinates_row(y, w, 0))
        if line == want:
            continue
        left = next(x for x in range(w) if line[3 * x:3 * x + 3] != want[3 * x:3 * x + 3])
        right = next(x for x in range(w - 1, -1, -1)
                     if line[3 * x:3 * x + 3] != want[3 * x:3 * x + 3])
        if box is None:
            box = [left, y, right, y]
        else:
            box = [min(box[0], left), box[1], max(box[2], right), y]
    if box is None:
        return "none"
    return "%d %d %d %d" % (box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1)


def text_of(title):
    """The texts of the labels in the program's window of that title."""
    a = app()
    found = []

    def walk(o, depth=0):
        if o is None or depth > 12:
            return
        t = o.name
        try:
            t = o.queryText().getText(0, -1) or t
        except Exception:  # noqa: BLE001 - not every object has text
            pass
        if t:
            found.append(t.replace("\n", " "))
        for i in range(o.childCount):
            walk(o.getChildAtIndex(i), depth + 1)
    for i in range(a.childCount if a else 0):
        w = a.getChildAtIndex(i)
        if w is not None and w.name == title:
            walk(w)
    return " | ".join(found) if found else "none"


def overview():
    v = call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
             GLib.Variant("(ss)", ("org.gnome.Shell", "OverviewActive")), "(v)").unpack()[0]
    return "true" if v else "false"


def app():
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == APP_NAME:
            return a
    return None


def active(title):
    import pyatspi
    a = app()
    for i in range(a.childCount if a else 0):
        w = a.getChildAtIndex(i)
        if w is not None and w.name == title and w.getState().contains(pyatspi.STATE_ACTIVE):
            return "true"
    return "false"


def windows(title):
    import pyatspi
    a = app()
    if a is None:
        return "0"
    n = 0
    for i in range(a.childCount):
        w = a.getChildAtIndex(i)
        if w is not None and w.name == title and \
                w.getState().contains(pyatspi.STATE_SHOWING):
            n += 1
    return str(n)


def find(obj, name, depth=0):
    if obj is None or depth > 12:
        return None
    if obj.name == name:
        return obj
    for i in range(obj.childCount):
        got = find(obj.getChildAtIndex(i), name, depth + 1)
        if got is not None:
            return got
    return None


def color():
    a = app()
    for i in range(a.childCount if a else 0):
        w = a.getChildAtIndex(i)
        if w is not None and w.name.startswith("Kromlo v"):
            got = find(w, "Current color")
            if got is not None:
                return got.description
    return "none"


def main():
    # The screenshot service serves only a few callers by name.
    Gio.bus_own_name_on_connection(bus, "org.gnome.Screenshot", Gio.BusNameOwnerFlags.NONE,
                                   None, None)
    ctx = GLib.MainContext.default()
    for _ in range(20):
        ctx.iteration(False)
    inp = Input()
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            cmd = words[0]
            if cmd == "move":
                inp.move(float(words[1]), float(words[2]))
                out = "ok"
            elif cmd in ("press", "release"):
                inp.button(words[1], cmd == "press")
                out = "ok"
            elif cmd == "key":
                codes = [KEYS[w.lower()] for w in words[1:]]
                for c in codes:
                    inp.key(c, True)
                time.sleep(0.03)
                for c in reversed(codes):
                    inp.key(c, False)
                out = "ok"
            elif cmd == "pixel":
                out = pixel(int(words[1]), int(words[2]))
            elif cmd == "overview":
                out = overview()
            elif cmd == "windows":
                out = windows(" ".join(words[1:]))
            elif cmd == "shot":
                call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                     "org.gnome.Shell.Screenshot", "Screenshot",
                     GLib.Variant("(bbs)", (True, False, words[1])), "(bs)")
                out = "ok"
            elif cmd == "changed":
                out = changed(int(words[1]))
            elif cmd == "text":
                out = text_of(" ".join(words[1:]))
            elif cmd == "active":
                out = active(" ".join(words[1:]))
            elif cmd == "color":
                out = color()
            else:
                out = "error: unknown command " + cmd
        except Exception as e:  # noqa: BLE001 - every failure is an answer
            out = "error: %s" % str(e).replace("\n", " ")
        for _ in range(5):
            ctx.iteration(False)
        print(out, flush=True)


if __name__ == "__main__":
    main()
