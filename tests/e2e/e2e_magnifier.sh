#!/usr/bin/env bash
# The capture's magnifier on a real X display, read as a user and a screen
# reader read it. The root window shows a pattern whose every pixel names its
# own place. With the pointer on a pixel, the screen shows that pixel's color
# as one square of the magnifier, framed, beside the pixel itself (which it
# leaves uncovered), and the capture window's accessible description (read
# through AT-SPI) names the color and the device position; the press then
# picks that very pixel. In the command line's pick the arrows move the
# pointer by device pixels and Enter picks; at a scale factor of 2 too, at
# odd device pixels. In the window's capture the preview holds the pixel.
set -euo pipefail

# shellcheck source=../../tools/lib/atspi_bus.sh
source "$(dirname "$0")/../../tools/lib/atspi_bus.sh"
run_in_own_session_bus "$0" "$@"

# shellcheck source=../../tools/lib/e2e_x11.sh
source "$(dirname "$0")/../../tools/lib/e2e_x11.sh"
READ=("/usr/bin/python3" "$(dirname "$0")/atspi_read.py")

HOLDER_PID=""
trap '[ -n "$HOLDER_PID" ] && kill "$HOLDER_PID" 2>/dev/null; stop_atspi_bus; cleanup' EXIT

# start_pick [env...]: kromlo --pick --format hex, readable through AT-SPI;
# returns once its capture window covers the screen.
start_pick() {
    env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@" "$KROMLO_BIN" --pick --format hex \
        >"$E2E_TMP/out" 2>"$E2E_TMP/app.log" &
    APP_PID=$!
    await_window "kromlo --pick: no capture window" '^CaptureForm$'
    sleep 0.2
}

# described_as TEXT: the capture window's accessible description is TEXT.
described_as() {
    "${READ[@]}" tree 2>/dev/null | grep "^[a-z ]* | CaptureForm | $1\$" >/dev/null
}

# magnified X Y SIDE: the screen shows the pattern pixel (X, Y) magnified as
# one framed square SIDE device pixels wide, and the pixel itself, uncovered;
# prints what is wrong.
magnified() {
    import -window root -depth 8 ppm:"$E2E_TMP/shot.ppm"
    python3 "$(dirname "$0")/../../tools/lib/magnified.py" "$E2E_TMP/shot.ppm" "$1" "$2" "$3" \
        "$(expected "$1" "$2")" uncovered
}

# aimed_at X Y SIDE: the magnifier and the description show pixel (X, Y).
aimed_at() {
    local text
    text="$(expected "$1" "$2") at $1, $2"
    wait_until "the capture window is not described as '$text': $("${READ[@]}" tree 2>&1 | grep CaptureForm || true)" \
        described_as "$text"
    local wrong
    wrong=$(magnified "$1" "$2" "$3" 2>&1) || fail "pixel $1,$2: $wrong"
}

printed() {
    wait_app_exit 0
    [ "$(cat "$E2E_TMP/out")" = "$1" ] || fail "$2: printed '$(cat "$E2E_TMP/out")', expected '$1'"
}

start_xvfb 1024x768
start_atspi_bus
# The root window keeps the pattern only while some client is connected.
xclip -quiet -selection secondary -i <<<hold >/dev/null 2>&1 &
HOLDER_PID=$!
show_pattern

# The pointer onto a pixel, a press there; near the bottom-right corner the
# magnifier goes to the other side.
for spot in "301 203" "1000 700" "1023 0"; do
    read -r x y <<<"$spot"
    start_pick
    xdotool mousemove "$x" "$y"
    aimed_at "$x" "$y" 8
    xdotool click 1
    printed "$(expected "$x" "$y")" "a press at $x,$y"
done

# The keyboard: one device pixel a key, ten with Shift, Enter picks; the
# pointer goes along.
start_pick
xdotool mousemove 500 400
aimed_at 500 400 8
xdotool key Right Right Down shift+Up
aimed_at 502 391 8
eval "$(xdotool getmouselocation --shell)"
[ "$X,$Y" = "502,391" ] || fail "the arrows left the pointer at $X,$Y, not at 502,391"
xdotool key Return
printed "$(expected 502 391)" "arrows, then Enter"

# At a scale factor of 2 every device pixel shows as a square of its own.
start_pick QT_SCALE_FACTOR=2
xdotool mousemove 301 203
aimed_at 301 203 16
xdotool key Left Up Up
aimed_at 300 201 16
xdotool key Right Right space
printed "$(expected 302 201)" "arrows, then Space, at scale 2"

start_pick QT_SCALE_FACTOR=2
xdotool mousemove 777 555
aimed_at 777 555 16
xdotool click 1
printed "$(expected 777 555)" "a press at 777,555 at scale 2"

# The window's capture: the same magnifier; the press puts the pixel into
# the preview.
start_app QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
xdotool key alt+s
await_window "no capture window" '^CaptureForm$'
sleep 0.2
xdotool mousemove 611 123
aimed_at 611 123 8
xdotool key Right Return z
aimed_at 611 123 8
xdotool click 1
await_window "the main window did not come back" '^Kromlo v1\.03$'
wait_until "the preview does not show $(expected 611 123)" \
    shows $((WIN_X + 70)) $((WIN_Y + 70)) "$(expected 611 123)"
echo "e2e magnifier: ok"
