# The end-to-end tests in a headless Wayland session (wayland.sh): the built
# program as a Wayland client, real input through the session's virtual
# devices, and the words of e2e.sh for this display. Source it at the top of
# the test script; $1 of the script is the program. sway refuses root: where
# the script runs as root, sourcing this runs the script again as an
# unprivileged user and ends with its status.
set -euo pipefail
# shellcheck source=wayland.sh
source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"
if [ -z "${KROMLO_WAYLAND_DIR:-}" ]; then
    as_session_user "$(mktemp -d "/tmp/kromlo-$(basename "$0" .sh).XXXXXX")" "$0" "$1"
    exit $?
fi
# shellcheck source=e2e.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e.sh"

KROMLO_BIN="$1"
E2E_TMP="$KROMLO_WAYLAND_DIR"
# This folder, whose helper programs the tests run too.
KROMLO_LIB="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# On the sanitizer build: Qt's Wayland client leaves its protocol objects, and
# the clipboard data they hold, to the end of the process, where LeakSanitizer
# reports them (allocated in libwayland-client and Qt, with stacks too short
# to suppress by name). Our own code's leaks are checked by the unit tests,
# the portal's conversation among them, and the X11 end-to-end tests.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
APP_PID=""
PORTAL_FILE=/tmp/out.png # where the portal's wlroots backend writes its picture

cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    stop_wayland_session
}
trap cleanup EXIT

# start_session [WIDTHxHEIGHT]: the Wayland session (1280x720 unless given),
# with what the words below need.
start_session() {
    local p
    for p in python3 wl-paste swaybg; do
        command -v "$p" >/dev/null || fail "$p is missing: tools/lib/common.sh names the packages"
    done
    start_wayland_session "$E2E_TMP/session" "${1:-1280x720}" || fail "the Wayland session did not start"
    [ ! -e "$PORTAL_FILE" ] || [ -O "$PORTAL_FILE" ] ||
        fail "$PORTAL_FILE belongs to another user, so the portal cannot write its picture there"
}

# show_pattern OUTPUT [KIND [X0]]: the output's background, one picture pixel
# per device pixel (pattern.py): KIND "coordinates" (the default) is the
# coordinate pattern at device pixel (X0 + x, y); "sharp" gives neighbouring
# pixels far-apart colors.
show_pattern() {
    local output="$1" kind="${2:-coordinates}" x0="${3:-0}" w h file="$E2E_TMP/$1-${2:-coordinates}.png"
    read -r w h <<<"$(swaymsg -t get_outputs -r | python3 -c '
import json, sys
for o in json.load(sys.stdin):
    if o["name"] == sys.argv[1]:
        print(o["current_mode"]["width"], o["current_mode"]["height"])' "$output")"
    pattern write "$file" "$w" "$h" "$kind" "$x0"
    swaymsg -q output "$output" bg "$file" center
    sleep 0.5
}

# pixel X Y: the screen's color at logical layout pixel (X, Y) as RRGGBB (its
# top-left device pixel on a scaled output).
pixel() {
    grim -g "$1,$2 1x1" -t ppm - | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    start = at
    while not data[at:at + 1].isspace(): at += 1
    fields.append(data[start:at])
print("%02X%02X%02X" % tuple(data[at + 1:at + 4]))'
}

# windows TITLE: "x y width height" of each visible window of that title, its
# client area in logical layout pixels, one line each.
windows() {
    swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(n):
    if n.get("name") == sys.argv[1] and n.get("visible") and n.get("pid"):
        r, w = n["rect"], n["window_rect"]
        print(r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"])
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' "$1"
}

# con_on TITLE X Y: the sway container id of the window of that title that
# covers (X, Y).
con_on() {
    swaymsg -t get_tree -r | python3 -c '
import json, sys
title, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def walk(n):
    r = n["rect"]
    if n.get("name") == title and n.get("visible") and n.get("pid") and \
            r["x"] <= x < r["x"] + r["width"] and r["y"] <= y < r["y"] + r["height"]:
        print(n["id"])
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' "$1" "$2" "$3"
}

# count_windows TITLE: how many visible windows of that title there are.
count_windows() {
    windows "$1" | grep -c . || true
}

# main_window: waits for the main window and sets WIN_X, WIN_Y and a place
# of the preview, PREVIEW_X, PREVIEW_Y, where the pointer of a pick at the
# window's (70, 70) does not lie (the screen's pixels show the pointer).
main_window() {
    wait_windows 'Kromlo v1.03' 1
    read -r WIN_X WIN_Y _ _ <<<"$(windows 'Kromlo v1.03')"
    PREVIEW_X=$((WIN_X + 100))
    PREVIEW_Y=$((WIN_Y + 110))
}

# press_keys KEY...: keys or chords typed through the virtual keyboard.
press_keys() {
    wayland_key "$@"
}

# press_at X Y BUTTON: a click at logical layout position (X, Y).
press_at() {
    wayland_click "$@"
}

# open_capture: the accelerator of "&Screencolor"; the main window goes and
# one capture window covers each of the OUTPUTS outputs (1 unless set).
open_capture() {
    press_keys alt+s
    wait_windows CaptureForm "${OUTPUTS:-1}"
    wait_windows 'Kromlo v1.03' 0
    sleep 0.6 # drawn, and fullscreen where the compositor put them
}

# capture_gone: the capture windows go, the main window comes back (its
# place read anew), and the portal's picture is gone with them.
capture_gone() {
    wait_windows CaptureForm 0
    main_window
    [ ! -e "$PORTAL_FILE" ] || fail "the capture left $PORTAL_FILE behind"
}
