#!/usr/bin/env bash
# The screen pick on a wlroots desktop whose outputs mix scales, run headless
# (tools/lib/wayland.sh): sway offers the screencopy protocol, so each output's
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
# shellcheck source=../../tools/lib/e2e_wayland.sh
source "${KROMLO_LIB:-$(dirname "$0")/../../tools/lib}/e2e_wayland.sh"
[ -n "${KROMLO_OUTPUT_COPY:-}" ] || fail "KROMLO_OUTPUT_COPY names no helper program"
unset KROMLO_FORCE_PORTAL
start_session 1280x720
swaymsg -q create_output
swaymsg -q output HEADLESS-2 resolution 1280x720 position 1280 0 scale 2

# html X Y: the pattern's color of device pixel (X, Y) as --format html
# prints it, #rrggbb.
html() {
    echo "#$(expected "$1" "$2" | tr A-F a-f)"
}

# shown OUTPUT X Y: the color that the output (HEADLESS-N) shows at its
# device pixel (X, Y), #rrggbb, as its frame holds it.
shown() {
    "$KROMLO_OUTPUT_COPY" "${1#HEADLESS-}" | python3 -c '
import sys
x, y = int(sys.argv[1]), int(sys.argv[2])
magic, size, depth, pixels = sys.stdin.buffer.read().split(b"\n", 3)  # as kromlo_output_copy writes
at = 3 * (y * int(size.split()[0]) + x)
print("#%02x%02x%02x" % tuple(pixels[at:at + 3]))' "$2" "$3"
}

# cli_pick X Y WANT [ENV...]: `kromlo --pick` with a press at logical layout
# position (X, Y) prints WANT (#rrggbb; anything when empty), kept in PICKED.
cli_pick() {
    local x="$1" y="$2" want="$3"
    shift 3
    STEP="pick at $x,$y${*:+ with $*}"
    # sway's headless backend draws the pointer into its frames (a software
    # cursor, which the copy's overlay_cursor 0 cannot leave out), so the
    # pointer waits away from every pixel picked while the picture is taken.
    swaymsg -q seat - cursor set 700 650
    env "$@" "$KROMLO_BIN" --pick --format html >"$E2E_TMP/pick.out" 2>"$E2E_TMP/app.log" &
    APP_PID=$!
    wait_windows CaptureForm 2
    sleep 0.6 # drawn, and fullscreen where sway put them
    wayland_click "$x" "$y" 1
    local rc=0
    wait "$APP_PID" || rc=$?
    APP_PID=""
    [ "$rc" -eq 0 ] || fail "the pick ended with $rc: $(cat "$E2E_TMP/app.log")"
    PICKED=$(cat "$E2E_TMP/pick.out")
    [ -z "$want" ] || [ "$PICKED" = "$want" ] || fail "picked $PICKED, expected $want"
    wait_windows CaptureForm 0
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
            want=$(html $((x0 + dx)) "$dy")
        fi
        cli_pick "$(python3 -c "print($x0 + ($dx + 0.25) / $scale)")" \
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
show_pattern HEADLESS-1 coordinates 0
show_pattern HEADLESS-2 coordinates 1280
[ "$(shown HEADLESS-1 301 203)" = "$(html 301 203)" ] || fail "the pattern is not on the screen"
[ "$(shown HEADLESS-2 301 203)" = "$(html 1581 203)" ] ||
    fail "the pattern is not on the second output"

# The main window is not in the frozen picture: where it stood the pattern
# shows.
STEP="main window"
"$KROMLO_BIN" >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
main_window
read -r wx wy ww wh <<<"$(windows 'Kromlo v1.03')"
[ "$wx" -lt 1280 ] && [ $((wx + ww)) -le 1280 ] || fail "the main window lies at $wx,$wy, off the first output"
sleep 0.5 # drawn
OUTPUTS=2
open_capture
for at in "$((wx + 20)) $((wy + 20))" "$((wx + ww / 2)) $((wy + wh / 2))" \
    "$((wx + ww - 20)) $((wy + wh - 20))"; do
    read -r x y <<<"$at"
    [ "$(shown HEADLESS-1 "$x" "$y")" = "$(html "$x" "$y")" ] ||
        fail "the frozen picture shows $(shown HEADLESS-1 "$x" "$y") at $x,$y where the main window stood"
done
wayland_key Escape
wait_windows CaptureForm 0
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=""

device_picks 0 1 HEADLESS-1 "${SCALE1_PICKS[@]}"
device_picks 1280 2 HEADLESS-2 "${OTHER_PICKS[@]}"

# The portal, asked through the test aid: the scale-1 output arrives enlarged
# to scale 2, its pixels blended with their neighbours.
show_pattern HEADLESS-1 coordinates 0
STEP="the portal by the test aid"
cli_pick 301.5 203.5 "" KROMLO_FORCE_PORTAL=1
[ "$PICKED" != "$(html 301 203)" ] ||
    fail "the pick was exact: the test aid did not choose the portal"
echo "scales 1 and 2 through the portal: device pixel 301,203 of the scale-1 output picked as $PICKED"
# Through the portal the scale-2 output is exact all the same.
cli_pick 1430.75 101.75 "$(html 1581 203)" KROMLO_FORCE_PORTAL=1

# --- 1.5 beside 1 ------------------------------------------------------------
swaymsg -q output HEADLESS-2 scale 1.5
show_pattern HEADLESS-2 coordinates 1280
device_picks 0 1 HEADLESS-1 "${SCALE1_PICKS[@]}"
device_picks 1280 1.5 HEADLESS-2 "${OTHER_PICKS[@]}"

# --- a copy that fails --------------------------------------------------------
# The program does not turn a rotated output's copy: the portal takes the
# picture, and the program says why, once.
STEP="rotated output"
swaymsg -q output HEADLESS-2 transform 90
sleep 0.5
cli_pick 301.5 203.5 ""
[ "$(grep -c "HEADLESS-2 is rotated or flipped" "$E2E_TMP/app.log")" -eq 1 ] ||
    fail "the reason for the portal is not logged once: $(cat "$E2E_TMP/app.log")"
swaymsg -q output HEADLESS-2 transform normal
sleep 0.5

# --- no portal at all ---------------------------------------------------------
# The compositor's copy needs none: with the portal stopped the pick works.
STEP="portal stopped"
stop_portal || fail "the portal did not stop"
device_picks 0 1 HEADLESS-1 301 203
device_picks 1280 1.5 HEADLESS-2 301 203
echo "e2e wayland scales: ok"
