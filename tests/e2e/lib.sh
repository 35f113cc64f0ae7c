# Helpers for end-to-end tests: a private Xvfb, the built program, real X input
# through xdotool. Source it; $1 of the test script is the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/xvfb.sh"

KROMLO_BIN="$1"
E2E_TMP="${KROMLO_E2E_TMP:-/tmp}/$(basename "$0" .sh).$$"
mkdir -p "$E2E_TMP"
isolate_home "$E2E_TMP"
XVFB_PID=""
APP_PID=""

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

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
    for _ in $(seq 200); do
        WINDOW=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name "$2" 2>/dev/null | head -n1 || true)
        [ -n "$WINDOW" ] && return 0
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended early: $(cat "$E2E_TMP/app.log")"
        sleep 0.05
    done
    fail "$1"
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

# app_state: sets APP_STATE to "running", or to how the program ended (its
# status, or the signal that ended it), for failure messages. Not in a
# subshell: only this shell can wait for the program.
app_state() {
    APP_STATE=running
    kill -0 "$APP_PID" 2>/dev/null && return
    local rc=0
    wait "$APP_PID" 2>/dev/null || rc=$?
    if [ "$rc" -gt 128 ]; then
        APP_STATE="ended by signal $((rc - 128)) ($(kill -l $((rc - 128)) 2>/dev/null || true))"
    else
        APP_STATE="ended with status $rc"
    fi
}

# wait_app_exit [STATUS]: the program must end by itself within a few
# seconds, with STATUS (0 unless given).
wait_app_exit() {
    for _ in $(seq 100); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end"
    local rc=0
    wait "$APP_PID" || rc=$?
    APP_PID=""
    [ "$rc" = "${1:-0}" ] ||
        fail "the program exited with status $rc, expected ${1:-0}: $(cat "$E2E_TMP/app.log")"
}

# wait_until WHAT COMMAND...: polls COMMAND for up to 5 s; fails naming WHAT.
wait_until() {
    local what=$1
    shift
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.05
    done
    fail "$what"
}

window_at() { # X Y
    eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
    [ "$X,$Y" = "$1,$2" ]
}

shows() { # X Y RRGGBB
    [ "$(pixel "$1" "$2")" = "$3" ]
}

visible_windows() { # N: the program shows N windows (the main window, a menu)
    [ "$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l)" = "$1" ]
}

# slot_center N: the middle of slot N (25x25 panels 30 pixels apart in the
# slot group box at window (7,134)), as "X Y" on the screen.
slot_center() {
    echo "$((WIN_X + 7 + 7 + 30 * ($1 - 1) + 12)) $((WIN_Y + 134 + 17 + 12))"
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

# pixel X Y: the screen's color there as RRGGBB.
pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr a-f A-F
}

settings_file() {
    echo "$XDG_CONFIG_HOME/Vellmark/Kromlo.reg"
}

# expected X Y: the pattern's color at device pixel (X, Y) as RRGGBB. Red is
# x's low byte, green y's low byte, blue the high nibbles of x (low) and y.
expected() {
    printf '%02X%02X%02X' $(($1 & 255)) $(($2 & 255)) $((($1 >> 8) | (($2 >> 8) << 4)))
}

# show_pattern: fills the root window with the pattern at the screen's size
# (python3 writes it, ImageMagick's display puts it on the root window).
# The program must be running: the server resets the root window when its
# last client leaves.
show_pattern() {
    command -v python3 >/dev/null || fail "python3 not found"
    command -v display >/dev/null || fail "display not found: install imagemagick"
    local w h
    read -r w h <<<"$(xdotool getdisplaygeometry)"
    python3 - "$w" "$h" "$E2E_TMP/pattern.ppm" <<'EOF'
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
low = bytes(x & 0xFF for x in range(w))
high = bytes(x >> 8 for x in range(w))
out = bytearray(b"P6\n%d %d\n255\n" % (w, h))
row = bytearray(3 * w)
row[0::3] = low
for y in range(h):
    row[1::3] = bytes([y & 0xFF]) * w
    row[2::3] = high.translate(bytes((b + ((y >> 8) << 4)) & 0xFF for b in range(256)))
    out += row
open(sys.argv[3], "wb").write(out)
EOF
    # display reports failure even when it has set the background; the
    # pixel check below tells.
    display -window root "$E2E_TMP/pattern.ppm" 2>/dev/null || true
    [ "$(pixel 1001 5)" = "$(expected 1001 5)" ] || fail "the pattern is not on the screen"
}

# dark_pixels X Y W H: how many pixels of that screen area are darker than
# mid-grey (text, on the light fields and buttons of the windows).
dark_pixels() {
    import -window root -crop "${3}x${4}+$1+$2" png:- |
        convert png:- -colorspace Gray -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:
}
