"""Reads the running program through the desktop's accessibility bus (AT-SPI),
as a screen reader does. Used by e2e_accessibility.sh.

  atspi_read.py tree    prints the main window's accessible tree, one object a
                        line, indented by depth: role | name | description |
                        text or value | focused
  atspi_read.py watch NAME DESCRIPTION
                        prints "ready" once listening, then waits (at most 10 s)
                        until the object NAME announces that its description
                        changed to DESCRIPTION; fails when it does not.
"""
import sys
import time

import pyatspi
from gi.repository import GLib

APP_NAME = "Kromlo"
WAIT_SECONDS = 10


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == APP_NAME and app.childCount > 0:
                return app
        time.sleep(0.1)
    sys.exit("no application named %s on the accessibility bus" % APP_NAME)


def describe(obj):
    fields = [obj.getRoleName(), obj.name]
    fields.append(obj.description)
    content = ""
    try:
        value = obj.queryValue()
        content = "value=%g [%g..%g]" % (value.currentValue, value.minimumValue,
                                         value.maximumValue)
    except NotImplementedError:
        try:
            text = obj.queryText()
            content = "text=%s" % text.getText(0, -1)
        except NotImplementedError:
            pass
    fields.append(content)
    fields.append("focused" if obj.getState().contains(pyatspi.STATE_FOCUSED) else "")
    while fields and fields[-1] == "":
        fields.pop()
    return " | ".join(fields)


def print_tree(obj, depth=0):
    print("  " * depth + describe(obj))
    for i in range(obj.childCount):
        print_tree(obj.getChildAtIndex(i), depth + 1)


def watch(name, description):
    result = {"ok": False}

    def on_change(event):
        if event.source.name == name and event.source.description == description:
            result["ok"] = True
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(on_change,
                                           "object:property-change:accessible-description")
    GLib.timeout_add_seconds(WAIT_SECONDS, pyatspi.Registry.stop)
    print("ready", flush=True)
    pyatspi.Registry.start()
    if not result["ok"]:
        sys.exit("no description change of %r to %r was announced" % (name, description))
    print("%s: %s" % (name, description))


def main():
    if sys.argv[1:2] == ["tree"]:
        app = find_app()
        for i in range(app.childCount):
            print_tree(app.getChildAtIndex(i))
    elif sys.argv[1:2] == ["watch"] and len(sys.argv) == 4:
        find_app()
        watch(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
