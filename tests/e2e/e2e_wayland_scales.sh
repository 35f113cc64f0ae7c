#!/usr/bin/env bash
# The screen pick on a wlroots desktop whose outputs mix scales, run headless
# (tools/wayland.sh): sway offers the screencopy protocol, so each output's
# picture comes from the compositor at the output's own device resolution.
# Each output's background names every device pixel's place, so the color
# that `kromlo --pick` prints tells which pixel was picked and whether it
# arrived unblended.
#  - Outputs at scales 1 and 2 side by side: odd device pixels, the corners
#    and both sides of the seam picked exactly on each; the main window is
#    not in the frozen picture; no portal is needed (it is stopped at the
#    end, and the capture still works).
#  - A fractional 1.5 beside 1: the same picks exact on the scale-1 output;
#    on the 1.5 one every pick is the device pixel that the output's frame
#    holds (the compositor itself resamples what the background draws at
#    1.5; kromlo_output_copy reads the frame, where grim would resample it
#    once more).
#  - An output rotated: the copy fails, the portal takes the picture and the
#    reason is logged once.
#  - The test aid KROMLO_FORCE_PORTAL=1 makes the capture ask the portal
#    (e2e_wayland.sh tests that path at length): a pick on the scale-1
#    output beside the scale-2 one is then a blend, as the portal gives it.
set -euo pipefail
# shellcheck source=../../tools/wayland.sh
source "${KROMLO_WAYLAND_SH:-$(dirname "$0")/../../tools/wayland.sh}"

# sway refuses root: the rest runs as an unprivileged user.
if [ -z "${KROMLO_WAYLAND_DIR:-}" ]; then
    [ -n "${KROMLO_OUTPUT_COPY:-}" ] || { echo "KROMLO_OUTPUT_COPY names no helper program" >&2; exit 1; }
    as_session_user "$(mktemp -d /tmp/kromlo-e2e-wayland-scales.XXXXXX)" "$0" "$1" \
        "$KROMLO_OUTPUT_COPY"
    exit $?
fi

KROMLO_BIN="$1"
OUTPUT_COPY="$2"
DIR="$KROMLO_WAYLAND_DIR"
# As in e2e_wayland.sh: Qt's Wayland client leaves its protocol objects to the
# end of the process, where LeakSanitizer would report them.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
unset KROMLO_FORCE_PORTAL
APP_PID=""
PICK_PID=""

fail() {
    echo "FAIL: ${STEP:+$STEP: }$*" >&2
    exit 1
}

cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$PICK_PID" ] && kill "$PICK_PID" 2>/dev/null || true
    stop_wayland_session
}
trap cleanup EXIT

command -v python3 >/dev/null || fail "python3 is missing: tools/common.sh names the packages"
start_wayland_session "$DIR/session" 1280x720 || fail "the Wayland session did not start"
swaymsg -q create_output
swaymsg -q output HEADLESS-2 resolution 1280x720 position 1280 0 scale 2

# pattern OUTPUT X0: the output's background, the coordinate pattern of
# device pixel (X0 + x, y) at device pixel (x, y) of a picture of the
# output's device size: red x's low byte, green y's low byte, blue the high
# nibbles of x (low) and y.
pattern() {
    local file="$DIR/$1.png"
    swaymsg -t get_outputs -r | python3 -c '
import json, struct, sys, zlib
name, x0, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
mode = next(o["current_mode"] for o in json.load(sys.stdin) if o["name"] == name)
w, h = mode["width"], mode["height"]
rows = b"".join(b"\0" + bytes(c for x in range(w) for c in
                              ((x0 + x) & 255, y & 255, ((x0 + x) >> 8) | ((y >> 8) << 4)))
                for y in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                       + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))' "$1" "$2" "$file"
    swaymsg -q output "$1" bg "$file" center
    sleep 0.5
}

# coordinates X Y: the pattern's color of device pixel (X, Y), #rrggbb.
coordinates() {
    printf '#%02x%02x%02x' $(($1 & 255)) $(($2 & 255)) $((($1 >> 8) | (($2 >> 8) << 4)))
}

# shown OUTPUT X Y: the color that the output (HEADLESS-N) shows at its
# device pixel (X, Y), #rrggbb, as its frame holds it.
shown() {
    "$OUTPUT_COPY" "${1#HEADLESS-}" | python3 -c '
import sys
x, y = int(sys.argv[1]), int(sys.argv[2])
magic, size, depth, pixels = sys.stdin.buffer.read().split(b"\n", 3)  # as kromlo_output_copy writes
at = 3 * (y * int(size.split()[0]) + x)
print("#%02x%02x%02x" % tuple(pixels[at:at + 3]))' "$2" "$3"
}

# capture_windows: how many capture windows show.
capture_windows() {
    swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(n):
    found = n.get("name") == "CaptureForm" and n.get("visible") and bool(n.get("pid"))
    return found + sum(walk(c) for c in n.get("nodes", []) + n.get("floating_nodes", []))
print(walk(json.load(sys.stdin)))'
}

# wait_capture COUNT: until COUNT capture windows show, and are drawn.
wait_capture() {
    local n=""
    for _ in $(seq 200); do
        n=$(capture_windows)
        if [ "$n" -eq "$1" ]; then
            [ "$1" -eq 0 ] || sleep 0.6 # drawn, and fullscreen where sway put them
            return 0
        fi
        [ -z "$PICK_PID" ] || kill -0 "$PICK_PID" 2>/dev/null ||
            fail "the pick ended: $(cat "$DIR/pick.err")"
        sleep 0.05
    done
    fail "$n capture windows show, expected $1"
}

# pick X Y WANT [ENV...]: `kromlo --pick` with a press at logical layout
# position (X, Y) prints WANT (#rrggbb).
pick() {
    local x="$1" y="$2" want="$3"
    shift 3
    STEP="pick at $x,$y${*:+ with $*}"
    # sway's headless backend draws the pointer into its frames (a software
    # cursor, which the copy's overlay_cursor 0 cannot leave out), so the
    # pointer waits away from every pixel picked while the picture is taken.
    swaymsg -q seat - cursor set 700 650
    env "$@" "$KROMLO_BIN" --pick --format html >"$DIR/pick.out" 2>"$DIR/pick.err" &
    PICK_PID=$!
    wait_capture 2
    wayland_click "$x" "$y" 1
    local rc=0
    wait "$PICK_PID" || rc=$?
    PICK_PID=""
    [ "$rc" -eq 0 ] || fail "the pick ended with $rc: $(cat "$DIR/pick.err")"
    PICKED=$(cat "$DIR/pick.out")
    [ -z "$want" ] || [ "$PICKED" = "$want" ] || fail "picked $PICKED, expected $want"
    wait_capture 0
}

# device_picks X0 SCALE OUTPUT DX DY...: picks of device pixels (DX, DY) of the
# output at logical x X0 and SCALE, pressed a quarter pixel in from the
# device pixel's top-left corner (the last device pixel of an output at 1.5
# reaches past the whole logical pixels that the compositor gives it); the
# pattern's color is expected where the output shows it unblended (at a
# whole scale; the pattern's first column is X0), else what its frame holds.
device_picks() {
    local x0="$1" scale="$2" output="$3"
    shift 3
    while [ $# -gt 0 ]; do
        local dx="$1" dy="$2" want
        shift 2
        if [ "$scale" = 1.5 ]; then
            want=$(shown "$output" "$dx" "$dy")
        else
            want=$(coordinates $((x0 + dx)) "$dy")
        fi
        pick "$(python3 -c "print($x0 + ($dx + 0.25) / $scale)")" \
            "$(python3 -c "print(($dy + 0.25) / $scale)")" "$want"
    done
}

# The picks of the scale-1 output: odd device pixels, its corners, the last
# column at the seam.
SCALE1_PICKS=(301 203 1001 77 0 0 1279 719 1279 0 1279 401 0 719)
# The other output's, in its own device pixels (1280x720 of them): its first
# column at the seam, odd pixels, its corners.
OTHER_PICKS=(0 0 0 401 301 203 1001 77 1279 719 1279 0 0 719)

# --- scales 1 and 2 ---------------------------------------------------------
pattern HEADLESS-1 0
pattern HEADLESS-2 1280
[ "$(shown HEADLESS-1 301 203)" = "$(coordinates 301 203)" ] || fail "the pattern is not on the screen"
[ "$(shown HEADLESS-2 301 203)" = "$(coordinates 1581 203)" ] ||
    fail "the pattern is not on the second output"

# The main window is not in the frozen picture: where it stood the pattern
# shows.
STEP="main window"
"$KROMLO_BIN" >"$DIR/app.log" 2>&1 &
APP_PID=$!
for _ in $(seq 200); do
    area=$(swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(n):
    if n.get("name") == "Kromlo v1.03" and n.get("visible") and n.get("pid"):
        r, w = n["rect"], n["window_rect"]
        print(r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"])
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))')
    [ -n "$area" ] && break
    sleep 0.05
done
[ -n "$area" ] || fail "the main window did not show"
read -r wx wy ww wh <<<"$area"
[ "$wx" -lt 1280 ] && [ $((wx + ww)) -le 1280 ] || fail "the main window lies at $area, off the first output"
sleep 0.5 # drawn
wayland_key alt+s
wait_capture 2
for at in "$((wx + 20)) $((wy + 20))" "$((wx + ww / 2)) $((wy + wh / 2))" \
    "$((wx + ww - 20)) $((wy + wh - 20))"; do
    read -r x y <<<"$at"
    [ "$(shown HEADLESS-1 "$x" "$y")" = "$(coordinates "$x" "$y")" ] ||
        fail "the frozen picture shows $(shown HEADLESS-1 "$x" "$y") at $x,$y where the main window stood"
done
wayland_key Escape
wait_capture 0
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=""

device_picks 0 1 HEADLESS-1 "${SCALE1_PICKS[@]}"
device_picks 1280 2 HEADLESS-2 "${OTHER_PICKS[@]}"

# The portal, asked through the test aid: the scale-1 output arrives enlarged
# to scale 2, its pixels blended with their neighbours.
pattern HEADLESS-1 0
STEP="the portal by the test aid"
pick 301.5 203.5 "" KROMLO_FORCE_PORTAL=1
[ "$PICKED" != "$(coordinates 301 203)" ] ||
    fail "the pick was exact: the test aid did not choose the portal"
echo "scales 1 and 2 through the portal: device pixel 301,203 of the scale-1 output picked as $PICKED"
# Through the portal the scale-2 output is exact all the same.
pick 1430.75 101.75 "$(coordinates 1581 203)" KROMLO_FORCE_PORTAL=1

# --- 1.5 beside 1 ------------------------------------------------------------
swaymsg -q output HEADLESS-2 scale 1.5
pattern HEADLESS-2 1280
device_picks 0 1 HEADLESS-1 "${SCALE1_PICKS[@]}"
device_picks 1280 1.5 HEADLESS-2 "${OTHER_PICKS[@]}"

# --- a copy that fails --------------------------------------------------------
# The program does not turn a rotated output's copy: the portal takes the
# picture, and the program says why, once.
STEP="rotated output"
swaymsg -q output HEADLESS-2 transform 90
sleep 0.5
pick 301.5 203.5 ""
[ "$(grep -c "HEADLESS-2 is rotated or flipped" "$DIR/pick.err")" -eq 1 ] ||
    fail "the reason for the portal is not logged once: $(cat "$DIR/pick.err")"
swaymsg -q output HEADLESS-2 transform normal
sleep 0.5

# --- no portal at all ---------------------------------------------------------
# The compositor's copy needs none: with the portal stopped the pick works.
STEP="portal stopped"
stop_portal || fail "the portal did not stop"
device_picks 0 1 HEADLESS-1 301 203
device_picks 1280 1.5 HEADLESS-2 301 203
echo "e2e wayland scales: ok"
