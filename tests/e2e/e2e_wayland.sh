#!/usr/bin/env bash
# The screen pick in a real Wayland session, run headless (tools/wayland.sh):
# the program runs as a Wayland client and reads the screen through the
# desktop portal. Each output's background is a picture whose every pixel
# names its own place, so the color that the main window shows after a pick
# tells which pixel was picked.
#  - One output at scale 1: the capture covers it, the main window is not in
#    the frozen picture (20 of 20 picks where it stood), presses of each button pick the exact device pixel,
#    edges included; Esc cancels; the capture leaves no file behind; the hex
#    text copied from the preview's menu is what another program (wl-paste)
#    reads.
#  - A second output at scale 2 beside it: one capture window on each, an odd
#    device pixel of the second picked exactly, Esc in either window cancels.
#    The portal returns such a desktop as one picture at scale 2, the first
#    output enlarged with its pixels blended: a pick there is a blend of the
#    pixel and its neighbours only (measured on a background of sharp
#    contrasts, and printed).
#  - kromlo --pick prints the exact pixel and exits 0; Esc prints nothing
#    and exits 1.
#  - The portal stopped: the error box shows and the main window comes back
#    unchanged.
#  - The stored window position is neither applied nor overwritten.
set -euo pipefail
# shellcheck source=../../tools/wayland.sh
source "${KROMLO_WAYLAND_SH:-$(dirname "$0")/../../tools/wayland.sh}"

# sway refuses root: the rest runs as an unprivileged user.
if [ -z "${KROMLO_WAYLAND_DIR:-}" ]; then
    as_session_user "$(mktemp -d /tmp/kromlo-e2e-wayland.XXXXXX)" "$0" "$1"
    exit $?
fi

KROMLO_BIN="$1"
DIR="$KROMLO_WAYLAND_DIR"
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

fail() {
    echo "FAIL: ${STEP:+$STEP: }$*" >&2
    exit 1
}

cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    stop_wayland_session
}
trap cleanup EXIT

for p in python3 wl-paste swaybg; do
    command -v "$p" >/dev/null || fail "$p is missing: tools/common.sh names the packages"
done
start_wayland_session "$DIR/session" 1280x720 || fail "the Wayland session did not start"
[ ! -e "$PORTAL_FILE" ] || [ -O "$PORTAL_FILE" ] ||
    fail "$PORTAL_FILE belongs to another user, so the portal cannot write its picture there"

# expected X Y: the coordinate pattern's color at device pixel (X, Y) as
# RRGGBB. Red is x's low byte, green y's low byte, blue the high nibbles of x
# (low) and y.
expected() {
    printf '%02X%02X%02X' $(($1 & 255)) $(($2 & 255)) $((($1 >> 8) | (($2 >> 8) << 4)))
}

# background OUTPUT KIND X0: the output's background, one picture pixel per
# device pixel: KIND "coordinates" is the pattern above at device pixel
# (X0 + x, y); "sharp" gives neighbouring pixels far-apart colors.
background() {
    local output="$1" kind="$2" x0="$3" w h file="$DIR/$1-$2.png"
    read -r w h <<<"$(swaymsg -t get_outputs -r | python3 -c '
import json, sys
for o in json.load(sys.stdin):
    if o["name"] == sys.argv[1]:
        print(o["current_mode"]["width"], o["current_mode"]["height"])' "$output")"
    python3 - "$file" "$w" "$h" "$kind" "$x0" <<'EOF'
import struct, sys, zlib
path, w, h, kind, x0 = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
raw = bytearray()
for y in range(h):
    raw.append(0)
    row = bytearray(3 * w)
    for x in range(w):
        d = x0 + x
        if kind == "coordinates":
            row[3 * x:3 * x + 3] = bytes((d & 255, y & 255, (d >> 8) | ((y >> 8) << 4)))
        else:
            row[3 * x:3 * x + 3] = bytes(((d * 73) & 255, (y * 151) & 255, ((d ^ y) * 29) & 255))
    raw += row
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                       + chunk(b"IDAT", zlib.compress(bytes(raw), 1)) + chunk(b"IEND", b""))
EOF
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

# wait_windows TITLE COUNT: until COUNT windows of that title show.
wait_windows() {
    local n=""
    for _ in $(seq 200); do
        n=$(windows "$1" | grep -c . || true)
        [ "$n" -eq "$2" ] && return 0
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended: $(tail -n5 "$DIR/app.log")"
        sleep 0.05
    done
    fail "$n windows named '$1' show, expected $2"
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

# preview_is RRGGBB: the capture windows are gone and the main window is back
# showing RRGGBB in its preview.
preview_is() {
    wait_windows CaptureForm 0
    main_window
    local got=""
    for _ in $(seq 40); do
        got=$(pixel "$PREVIEW_X" "$PREVIEW_Y")
        [ "$got" = "$1" ] && return 0
        sleep 0.05
    done
    fail "the preview shows $got, expected $1"
}

# open_capture OUTPUTS: the accelerator of "&Screencolor"; the main window
# goes and one capture window covers each output.
open_capture() {
    wayland_key alt+s
    wait_windows CaptureForm "$1"
    wait_windows 'Kromlo v1.03' 0
    sleep 0.6 # drawn, and fullscreen where the compositor put them
}

# pick X Y BUTTON OUTPUTS: one whole capture with a press at logical layout
# position (X, Y); leaves the preview's color in PICKED.
pick() {
    open_capture "$4"
    wayland_click "$1" "$2" "$3"
    wait_windows CaptureForm 0
    main_window
    sleep 0.3 # drawn
    PICKED=$(pixel "$PREVIEW_X" "$PREVIEW_Y")
    [ ! -e "$PORTAL_FILE" ] || fail "the capture left $PORTAL_FILE behind"
}

# exact_pick X Y BUTTON OUTPUTS DX DY: a pick at (X, Y) shows the coordinate
# pattern of device pixel (DX, DY).
exact_pick() {
    STEP="pick at $1,$2 with button $3"
    pick "$@"
    for _ in $(seq 20); do
        [ "$PICKED" = "$(expected "$5" "$6")" ] && return 0
        sleep 0.05
        PICKED=$(pixel "$PREVIEW_X" "$PREVIEW_Y")
    done
    fail "picked $PICKED, expected $(expected "$5" "$6") (device pixel $5,$6)"
}

# --- one output at scale 1 --------------------------------------------------
background HEADLESS-1 coordinates 0
[ "$(pixel 1001 5)" = "$(expected 1001 5)" ] || fail "the pattern is not on the screen"
mkdir -p "$XDG_CONFIG_HOME/Vellmark"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo]\r\n"Top"=dword:00000028\r\n"Left"=dword:00000032\r\n' \
    >"$XDG_CONFIG_HOME/Vellmark/Kromlo.reg"
"$KROMLO_BIN" >"$DIR/app.log" 2>&1 &
APP_PID=$!
main_window
[ "$(pixel "$PREVIEW_X" "$PREVIEW_Y")" = FFFFFF ] || fail "the preview is not at $PREVIEW_X,$PREVIEW_Y"

# The capture covers the output, and its frozen picture does not show the
# main window: where it stood, the pattern shows.
STEP="first capture"
open_capture 1
[ "$(windows CaptureForm)" = "0 0 1280 720" ] ||
    fail "the capture window lies at $(windows CaptureForm), not over the output"
for at in "$PREVIEW_X $PREVIEW_Y" "$((WIN_X + 200)) $((WIN_Y + 300))"; do
    read -r x y <<<"$at"
    [ "$(pixel "$x" "$y")" = "$(expected "$x" "$y")" ] ||
        fail "the frozen picture shows $(pixel "$x" "$y") at $x,$y where the main window stood"
done
# The pick cursor: a dropper that reaches up and right from its tip, the hot
# spot (an arrow would reach down and right).
swaymsg -q seat - cursor set 300 400
sleep 0.2
drawn=0
for at in "307 393" "314 385" "325 375" "328 372"; do # on its handle, shaft and bulb
    read -r x y <<<"$at"
    [ "$(pixel "$x" "$y")" = "$(expected "$x" "$y")" ] || drawn=$((drawn + 1))
done
[ "$drawn" -ge 3 ] || fail "no pick cursor above and right of the pointer ($drawn of 4 points drawn)"
wayland_key Escape
preview_is FFFFFF
[ ! -e "$PORTAL_FILE" ] || fail "the capture left $PORTAL_FILE behind"

exact_pick "$((WIN_X + 70)).5" "$((WIN_Y + 70)).5" 1 1 $((WIN_X + 70)) $((WIN_Y + 70)) # where the main window stood
exact_pick 0.5 0.5 3 1 0 0
exact_pick 1279.5 719.5 2 1 1279 719
exact_pick 301.5 203.5 1 1 301 203

# Where the main window stood, 20 captures in a row: never in the picture.
STEP="where the main window stood"
dbus-monitor --session "interface='org.freedesktop.portal.Screenshot'" >"$DIR/monitor.log" 2>&1 &
MONITOR=$!
right=0
times=()
for i in $(seq 20); do
    # Over the whole window, 70 pixels apart: the portal's picture shows the
    # pointer where the last pick left it. Away from where the preview is
    # read, since the screen's pixels show the pointer too.
    x=$((WIN_X + 20 + (i % 5) * 80))
    y=$((WIN_Y + 60 + (i / 5) * 70))
    start=$(date +%s%N)
    wayland_key alt+s
    wait_windows CaptureForm 1
    times+=($((($(date +%s%N) - start) / 1000000)))
    wait_windows 'Kromlo v1.03' 0
    sleep 0.6 # drawn, and fullscreen where the compositor put it
    wayland_click "$x.5" "$y.5" 1
    wait_windows CaptureForm 0
    main_window
    sleep 0.3 # drawn
    PICKED=$(pixel "$PREVIEW_X" "$PREVIEW_Y")
    if [ "$PICKED" = "$(expected "$x" "$y")" ]; then
        right=$((right + 1))
    else
        echo "wayland: at $x,$y picked $PICKED, expected $(expected "$x" "$y")"
    fi
done
kill "$MONITOR" 2>/dev/null || true
wait "$MONITOR" 2>/dev/null || true
echo "wayland: where the main window stood, $right of 20 picks gave the background"
echo "wayland: Alt+S to the capture window, median of 20: $(printf '%s\n' "${times[@]}" | sort -n | sed -n 10p) ms; portal requests: $(grep -c 'member=Screenshot' "$DIR/monitor.log" || true) for 20 captures"
[ "$right" -eq 20 ] || fail "$right of 20 picks where the main window stood gave the background"
exact_pick 301.5 203.5 1 1 301 203

# The hex text from the preview's menu is on the clipboard for other programs.
STEP="copy"
wayland_click "$((WIN_X + 70))" "$((WIN_Y + 70))" 3
sleep 0.3
wayland_key Down Return
sleep 0.3
got=$(timeout 5 wl-paste --no-newline)
[ "${got^^}" = "$(expected 301 203)" ] || fail "the clipboard holds '$got', expected $(expected 301 203)"

# --- the command line's pick -------------------------------------------------
# kromlo --pick beside the running program: its own capture window over the
# output, no main window of its own, the exact pixel printed, Esc printing
# nothing.
STEP="kromlo --pick"
# pick_run ARGS...: starts the pick; PICK_PID, and its capture window shown.
pick_run() {
    "$KROMLO_BIN" --pick "$@" >"$DIR/pick.out" 2>"$DIR/pick.err" &
    PICK_PID=$!
    wait_windows CaptureForm 1
    [ "$(windows 'Kromlo v1.03' | grep -c .)" -le 1 ] || fail "the pick showed a main window"
    sleep 0.6 # drawn, and fullscreen where the compositor put it
}
# pick_ends STATUS: the pick ends by itself with STATUS.
pick_ends() {
    for _ in $(seq 100); do
        kill -0 "$PICK_PID" 2>/dev/null || break
        sleep 0.05
    done
    local rc=0
    wait "$PICK_PID" || rc=$?
    [ "$rc" = "$1" ] || fail "ended with status $rc, expected $1: $(cat "$DIR/pick.err")"
}
# A place the running program's window does not cover.
x=1200
[ "$WIN_X" -lt 900 ] || x=100
pick_run --format html
wayland_click "$x.5" 650.5 1
pick_ends 0
want="#$(expected "$x" 650 | tr A-F a-f)"
[ "$(cat "$DIR/pick.out")" = "$want" ] || fail "printed '$(cat "$DIR/pick.out")', expected $want"
pick_run --format rgb
wayland_key Escape
pick_ends 1
[ ! -s "$DIR/pick.out" ] || fail "Esc printed '$(cat "$DIR/pick.out")'"
[ ! -e "$PORTAL_FILE" ] || fail "the pick left $PORTAL_FILE behind"

# --- a second output at scale 2 ---------------------------------------------
STEP="second output"
swaymsg -q create_output
swaymsg -q output HEADLESS-2 resolution 1280x720 position 1280 0 scale 2
background HEADLESS-2 coordinates 1280
open_capture 2
[ "$(windows CaptureForm | sort)" = "$(printf '0 0 1280 720\n1280 0 640 360')" ] ||
    fail "the capture windows lie at $(windows CaptureForm | tr '\n' ';'), not over the outputs"
wayland_key Escape
wait_windows CaptureForm 0
main_window
exact_pick 1430.75 101.75 1 2 1581 203 # device pixel 301,203 of the second output
exact_pick 1919.75 359.75 3 2 2559 719 # its last device pixel

# Esc in either capture window cancels.
for at in "640 360" "1600 200"; do
    read -r x y <<<"$at"
    STEP="Esc on the output at $x,$y"
    before=$(pixel "$PREVIEW_X" "$PREVIEW_Y")
    open_capture 2
    swaymsg -q "[con_id=$(con_on CaptureForm "$x" "$y")] focus"
    wayland_key a Escape
    preview_is "$before"
done

# The first output, enlarged by the portal: a pick there is a blend of the
# device pixel and its eight neighbours, and of nothing further away.
STEP="scale-1 output beside a scale-2 one"
background HEADLESS-1 sharp 0
exact=0
for at in "301 203" "640 401" "1000 77"; do
    read -r x y <<<"$at"
    pick "$x.5" "$y.5" 1 2
    verdict=$(python3 - "$x" "$y" "$PICKED" <<'EOF'
import sys
x, y, got = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def sharp(x, y):
    return ((x * 73) & 255, (y * 151) & 255, ((x ^ y) * 29) & 255)
near = [sharp(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
picked = tuple(int(got[i:i + 2], 16) for i in (0, 2, 4))
inside = all(min(p[c] for p in near) <= picked[c] <= max(p[c] for p in near) for c in range(3))
off = max(abs(picked[c] - sharp(x, y)[c]) for c in range(3))
print("inside" if inside else "outside", off)
EOF
)
    read -r where off <<<"$verdict"
    [ "$where" = inside ] || fail "at $x,$y picked $PICKED, no blend of the pixel's neighbourhood"
    echo "scale-1 output beside scale 2: pick at $x,$y is off by up to $off levels a channel"
    [ "$off" -eq 0 ] && exact=$((exact + 1))
done
echo "scale-1 output beside scale 2: $exact of 3 picks exact"

# --- the portal stopped -----------------------------------------------------
STEP="portal stopped"
before=$(pixel "$PREVIEW_X" "$PREVIEW_Y")
stop_portal || fail "the portal did not stop"
wayland_key alt+s
wait_windows Kromlo 1 # the error box
[ -z "$(windows CaptureForm)" ] || fail "a capture window showed without a picture"
wayland_key Return
wait_windows Kromlo 0
preview_is "$before"

# --- the stored position ----------------------------------------------------
STEP="close"
wayland_key Escape
for _ in $(seq 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end"
wait "$APP_PID" || fail "the program exited with an error: $(tail -n5 "$DIR/app.log")"
APP_PID=""
settings=$(cat "$XDG_CONFIG_HOME/Vellmark/Kromlo.reg")
for line in '"Top"=dword:00000028' '"Left"=dword:00000032' '"Color1"="$00FFFFFF"'; do
    grep -qF "$line" <<<"$settings" || fail "the settings file lacks $line: $settings"
done
echo "e2e wayland: ok"
