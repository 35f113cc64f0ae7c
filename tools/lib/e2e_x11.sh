# The end-to-end tests on X11: a private Xvfb, the built program, real X
# input through xdotool, and the words of e2e.sh for this display. Source it;
# $1 of the test script is the program.
set -euo pipefail
# shellcheck source=e2e.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e.sh"
# shellcheck source=xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

KROMLO_BIN="$1"
E2E_TMP="${KROMLO_E2E_TMP:-/tmp}/$(basename "$0" .sh).$$"
mkdir -p "$E2E_TMP"
isolate_home "$E2E_TMP"
XVFB_PID=""
APP_PID=""

cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$E2E_TMP"
}
trap cleanup EXIT

# start_xvfb WIDTHxHEIGHT: a private display on a free number.
start_xvfb() {
    start_private_xvfb "$E2E_TMP" "${1:-1024x768}" || fail "Xvfb did not start"
}

# await_window WHAT TITLE: waits up to 10 s for a shown window of the program
# started last (APP_PID) whose title matches the regular expression TITLE,
# and sets WINDOW to it; fails naming WHAT, or at once when the program ends.
await_window() {
    WINDOW=""
    wait_until -t 10 "$1" app_window "$2"
}

# app_window TITLE: sets WINDOW to a shown window of the program whose title
# matches TITLE, if there is one; ends the test when the program has ended.
app_window() {
    WINDOW=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$WINDOW" ] && return 0
    running "$APP_PID" || fail "the program ended early: $(cat "$E2E_TMP/app.log")"
    return 1
}

# start_app [env...]: starts the program and waits for its main window. Of
# several instances, the window of the one started last.
start_app() {
    env "$@" "$KROMLO_BIN" >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
    await_window "the main window did not appear" '^Kromlo v1\.03$'
    MAIN_WIN=$WINDOW
    sleep 0.3
    eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
    WIN_X=$X
    WIN_Y=$Y
}

window_at() { # X Y
    eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
    [ "$X,$Y" = "$1,$2" ]
}

visible_windows() { # N: the program shows N windows (the main window, a menu)
    [ "$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l)" = "$1" ]
}

visible() { # NAME-REGEX: a window of any program with that name shows
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}

gone() { # NAME-REGEX: no window with that name shows
    ! visible "$1"
}

# window_gone NAME-REGEX: waits until no window with that name shows; fails
# saying how the program fares and which windows show.
window_gone() {
    poll gone "$1" && return 0
    app_state
    fail "window $1 did not go away (program $APP_STATE; visible windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ',' || true))"
}

# slot_center N: the middle of slot N (25x25 panels 30 pixels apart in the
# slot group box at window (7,134)), as "X Y" on the screen.
slot_center() {
    echo "$((WIN_X + 7 + 7 + 30 * ($1 - 1) + 12)) $((WIN_Y + 134 + 17 + 12))"
}

# slots_show WHEN RRGGBB...: slot 1, 2, ... show these colors, each within the
# polls' time; fails naming WHEN.
slots_show() {
    local when=$1 n=0 want
    shift
    for want in "$@"; do
        n=$((n + 1))
        # shellcheck disable=SC2046
        poll shows $(slot_center "$n") "$want" || fail "slot $n shows $SEEN $when, expected $want"
    done
}

# park RRGGBB N MENUKEYS...: makes the color current by typing it, then saves
# it to slot N through the slot's context menu, chosen with MENUKEYS.
park() {
    local hex=$1 slot=$2
    shift 2
    # S&ettings focuses the hex field and selects its text, but only when the
    # focus comes from elsewhere: Tab first, since the last park left it there.
    xdotool key Tab alt+e
    xdotool type --delay 20 "$hex"
    wait_until "the preview does not show $hex" shows $((WIN_X + 70)) $((WIN_Y + 70)) "$hex"
    # shellcheck disable=SC2046
    xdotool mousemove $(slot_center "$slot") click 3
    wait_until "no menu on slot $slot" visible_windows 2
    xdotool key "$@"
    wait_until "the menu stays open" visible_windows 1
    # shellcheck disable=SC2046
    wait_until "slot $slot does not show $hex" shows $(slot_center "$slot") "$hex"
}

# screen_size: "WIDTH HEIGHT" of the whole screen, every monitor on it.
screen_size() {
    xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}'
}

# pixel X Y: the screen's color there as RRGGBB.
pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr a-f A-F
}

# show_pattern [X Y]: fills the root window with the coordinate pattern at
# the screen's size (pattern.py writes it, ImageMagick's display puts it on
# the root window) and checks it at (X, Y), (1001, 5) unless given. Some
# client must be connected: the server resets the root window when its last
# client leaves.
show_pattern() {
    command -v python3 >/dev/null || fail "python3 not found"
    command -v display >/dev/null || fail "display not found: install imagemagick"
    local w h x=${1:-1001} y=${2:-5}
    read -r w h <<<"$(screen_size)"
    pattern write "$E2E_TMP/pattern.ppm" "$w" "$h"
    # display reports failure even when it has set the background; the
    # pixel check below tells.
    display -window root "$E2E_TMP/pattern.ppm" 2>/dev/null || true
    [ "$(pixel "$x" "$y")" = "$(expected "$x" "$y")" ] || fail "the pattern is not on the screen"
}

# dark_pixels X Y W H: how many pixels of that screen area are darker than
# mid-grey (text, on the light fields and buttons of the windows).
dark_pixels() {
    import -window root -crop "${3}x${4}+$1+$2" png:- |
        convert png:- -colorspace Gray -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:
}

# press_keys KEY...: keys or chords typed through xdotool.
press_keys() {
    xdotool key "$@"
}

# press_at X Y BUTTON: moves the pointer to device pixel (X, Y) and clicks.
press_at() {
    xdotool mousemove "$1" "$2" click "$3"
}

# capture_windows: the visible capture windows' ids, one a line.
capture_windows() {
    xdotool search --onlyvisible --name '^CaptureForm$' 2>/dev/null || true
}

capture_count() { # N: N capture windows show
    [ "$(capture_windows | grep -c .)" -eq "$1" ]
}

# open_capture: the accelerator of "&Screencolor"; the main window goes and
# capture windows cover the places CAPTURE_PLACES names ("X,Y,WIDTH,HEIGHT;"
# for each window, sorted; the whole screen unless set), one each. Then
# CAPTURE_SETTLE seconds pass (0.1 unless set): the frozen screen shows from
# the start, the prompts may follow. Sets CAPTURE_IDS.
open_capture() {
    local want=${CAPTURE_PLACES:-"0,0,$(screen_size | tr ' ' ,);"}
    press_keys alt+s
    poll capture_count "$(tr -cd ';' <<<"$want" | wc -c)" || true # the places tell
    window_gone '^Kromlo v1\.03$'
    CAPTURE_IDS=$(capture_windows)
    local id places=()
    for id in $CAPTURE_IDS; do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        places+=("$X,$Y,$WIDTH,$HEIGHT;")
    done
    local got
    got=$(printf '%s\n' "${places[@]}" | sort | tr -d '\n')
    [ "$got" = "$want" ] || fail "capture windows at '$got', not one at each of '$want'"
    sleep "${CAPTURE_SETTLE:-0.1}"
}

# capture_gone: the capture windows go and the main window comes back.
capture_gone() {
    window_gone '^CaptureForm$'
    wait_until "the main window did not come back" visible '^Kromlo v1\.03$'
}
