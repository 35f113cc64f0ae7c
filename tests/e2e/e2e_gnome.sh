#!/usr/bin/env bash
# The screen pick on GNOME 43 on Wayland, run headless (tools/lib/gnome.sh): the
# program runs as a Wayland client, reads the screen through the desktop
# portal and its GNOME backend, and gets real input through mutter's
# remote-desktop API. The background is a picture whose every pixel names its
# own place; the picked color is read from the program's accessible
# description of its preview.
#  - Without the permission, the shell asks and the program's box says that
#    the capture waits; Allow opens the capture, without that box in it.
#  - With the screenshot permission granted in the permission store: picks
#    exact at the corners (the top bar's included) and at odd pixels; picks
#    where the main window stood give the background in 20 of 20 captures.
#  - A pick on the top bar's left corner (the shell's hot corner and its
#    "Activities" button) does not open the overview, and the next Alt+S
#    opens a capture; a double click's second press stays on the capture too.
#  - Esc cancels.
#  - The permission denied: the error box says that the desktop refused and
#    how to allow it again; Return closes it and the main window comes back.
#  - A second session with the monitor at scale 2: odd device pixels and the
#    corners picked exactly.
# Prints the time from Alt+S to the capture window and the portal's part.
set -euo pipefail
# shellcheck source=../../tools/lib/wayland.sh
source "${KROMLO_LIB:-$(dirname "$0")/../../tools/lib}/wayland.sh"

# gnome-shell misbehaves as root: the rest runs as an unprivileged user.
if [ -z "${KROMLO_WAYLAND_DIR:-}" ]; then
    here=$(dirname "$0")
    as_session_user "$(mktemp -d /tmp/kromlo-e2e-gnome.XXXXXX)" "$0" "$1" "$here/gnome_driver.py"
    exit $?
fi

KROMLO_BIN="$1"
# shellcheck source=../../tools/lib/gnome.sh
source "${KROMLO_LIB:-$(dirname "$0")/../../tools/lib}/gnome.sh"
DRIVER="${2:-$(dirname "$0")/gnome_driver.py}"
DIR="$KROMLO_WAYLAND_DIR"
if [ -n "${ASAN_OPTIONS:-}" ]; then
    # Qt's Wayland client leaves its protocol objects to the end of the
    # process (see e2e_wayland.sh).
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
APP_PID=""
MAIN='Kromlo v1.03'

fail() {
    echo "FAIL: ${STEP:+$STEP: }$*" >&2
    if [ -n "${KROMLO_E2E_SHOTS:-}" ]; then # a folder for a picture of the screen
        gnome shot "$DIR/fail.png" >/dev/null && cp "$DIR/fail.png" "$KROMLO_E2E_SHOTS/" || true
        cp "$DIR/app.log" "$KROMLO_E2E_SHOTS/" 2>/dev/null || true
    fi
    exit 1
}

cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    stop_gnome_session
}
trap cleanup EXIT

STEP="session"
SIZE=1920x1080
start_gnome_session "$DIR/session" "$DRIVER" "$SIZE" || fail "the GNOME session did not start"

# expected X Y: the coordinate pattern's color at device pixel (X, Y).
expected() {
    printf '%02X%02X%02X' $(($1 & 255)) $(($2 & 255)) $((($1 >> 8) | (($2 >> 8) << 4)))
}

STEP="background"
python3 - "$DIR/pattern.png" "${SIZE%x*}" "${SIZE#*x}" <<'EOF'
import struct, sys, zlib
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
raw = bytearray()
for y in range(h):
    raw.append(0)
    row = bytearray(3 * w)
    for x in range(w):
        row[3 * x:3 * x + 3] = bytes((x & 255, y & 255, (x >> 8) | ((y >> 8) << 4)))
    raw += row
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                       + chunk(b"IDAT", zlib.compress(bytes(raw), 1)) + chunk(b"IEND", b""))
EOF
# show_background X Y: the pattern on the background, one picture pixel per
# device pixel ("stretched" to the monitor's device pixels at any scale;
# "centered" halves it at scale 2); (X, Y), in logical pixels, shows it.
show_background() {
    gsettings set org.gnome.desktop.background picture-options stretched
    gsettings set org.gnome.desktop.background picture-uri "file://$DIR/pattern.png"
    gsettings set org.gnome.desktop.background picture-uri-dark "file://$DIR/pattern.png"
    local want
    want=$(expected $(($1 * SCALE)) $(($2 * SCALE)))
    for _ in $(seq 50); do
        [ "$(gnome pixel "$1" "$2")" = "$want" ] && return 0
        sleep 0.2
    done
    fail "the pattern is not on the screen: $(gnome pixel "$1" "$2") at $1,$2"
}
SCALE=1
show_background 1001 501

# wait_windows TITLE COUNT: until COUNT windows of the program with that
# title show.
wait_windows() {
    local n=""
    for _ in $(seq 100); do
        n=$(gnome windows "$1")
        [ "$n" = "$2" ] && return 0
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended: $(tail -n5 "$DIR/app.log")"
        sleep 0.1
    done
    fail "$n windows named '$1' show, expected $2"
}

# color_is RRGGBB: the preview's accessible description comes to RRGGBB.
color_is() {
    local got=""
    for _ in $(seq 40); do
        got=$(gnome color)
        [ "$got" = "$1" ] && return 0
        sleep 0.05
    done
    fail "the preview is $got, expected $1"
}

# main_active: the main window has the keys.
main_active() {
    for _ in $(seq 50); do
        [ "$(gnome active "$MAIN")" = true ] && return 0
        sleep 0.1
    done
    fail "the main window did not get the keys back"
}

# open_capture: Alt+S; the main window goes, the capture window shows.
open_capture() {
    main_active
    gnome key alt s >/dev/null
    wait_windows CaptureForm 1
    wait_windows "$MAIN" 0
    sleep 0.3 # drawn
}

# pick X Y [BUTTON]: one whole capture with a click at device pixel (X, Y);
# the main window back.
pick() {
    open_capture
    gnome move "$1" "$2" >/dev/null
    sleep 0.2 # mutter takes the motion in a little later than the press
    gnome press "${3:-1}" >/dev/null
    sleep 0.05
    gnome release "${3:-1}" >/dev/null
    wait_windows CaptureForm 0
    wait_windows "$MAIN" 1
}

# exact_pick X Y WANT: a pick at (X, Y) gives WANT.
exact_pick() {
    STEP="pick at $1,$2"
    pick "$1" "$2"
    color_is "$3"
}

# The shell's start-up notice goes after a few seconds.
for _ in $(seq 100); do
    [ "$(gnome changed 40)" = none ] && break
    sleep 0.2
done
[ "$(gnome changed 40)" = none ] || fail "something stays on the background: $(gnome changed 40)"

STEP="program"
QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$KROMLO_BIN" >"$DIR/app.log" 2>&1 &
APP_PID=$!
wait_windows "$MAIN" 1
sleep 0.5
read -r WX WY WW WH <<<"$(gnome changed 40)"
[ -n "${WH:-}" ] || fail "the main window is not on the screen"
echo "gnome: the main window stands at $WX,$WY, ${WW}x$WH"
color_is FFFFFF

# The first capture without the permission: the shell asks ("Allow
# Applications to Take Screenshots?", Deny focused), and after a while the
# program's box says that the capture waits. Allow: the capture opens, and
# its frozen picture shows neither that box nor the shell's dialog (below the
# prompt, nothing but the background and the magnifier beside the pointer).
STEP="permission asked"
gnome_permission_removed
main_active
gnome key alt s >/dev/null
wait_windows Kromlo 1
text=$(gnome text Kromlo)
grep -q "Waiting for the desktop" <<<"$text" || fail "the waiting box says: $text"
sleep 0.5
gnome key tab >/dev/null
gnome key return >/dev/null
wait_windows CaptureForm 1
wait_windows Kromlo 0
# The magnifier shows beside the pointer: the pointer into the bottom-right
# corner, where it stands above and left of it, inside the 200-pixel square
# that the check leaves it.
gnome move 1000 500 >/dev/null
sleep 0.3
gnome move 1900 1060 >/dev/null
sleep 0.5
left=$(gnome changed 80)
if [ "$left" != none ]; then
    read -r cx cy cw ch <<<"$left"
    [ "$cx" -ge 1700 ] && [ "$cy" -ge 860 ] && [ $((cx + cw)) -le 1900 ] && [ $((cy + ch)) -le 1060 ] ||
        fail "the frozen picture shows more than the background and the magnifier below the prompt: $left"
fi
gnome key esc >/dev/null
wait_windows CaptureForm 0
wait_windows "$MAIN" 1
gnome_permission_is yes || fail "Allow did not store the permission"

# The corners: the top bar's as the screen showed them before, the others
# the pattern's; odd pixels, one where the main window stands.
read -r W H <<<"${SIZE/x/ }"
for at in "0 0 bar" "$((W - 1)) 0 bar" "0 $((H - 1))" "$((W - 1)) $((H - 1))" "301 203" \
    "$((WX + 71)) $((WY + 93))" "1001 777"; do
    read -r x y bar <<<"$at"
    if [ -n "$bar" ]; then want=$(gnome pixel "$x" "$y"); else want=$(expected "$x" "$y"); fi
    exact_pick "$x" "$y" "$want"
    [ "$(gnome overview)" = false ] || fail "the pick opened the overview"
done

# The top bar's left corner, with a double click: the overview stays shut,
# and the next Alt+S opens a capture.
STEP="double click on the Activities corner"
open_capture
gnome move 3 3 >/dev/null
sleep 0.2
for _ in 1 2; do
    gnome press 1 >/dev/null
    sleep 0.04
    gnome release 1 >/dev/null
    sleep 0.06
done
wait_windows CaptureForm 0
wait_windows "$MAIN" 1
color_is "$(gnome pixel 3 3)"
sleep 0.5
[ "$(gnome overview)" = false ] || fail "the double click opened the overview"
STEP="Esc"
open_capture
gnome key esc >/dev/null
wait_windows CaptureForm 0
wait_windows "$MAIN" 1
color_is "$(gnome pixel 3 3)"

# Where the main window stood, 20 captures in a row; the time from Alt+S to
# the capture window, and of the portal's requests (dbus-monitor pairs each
# Screenshot call with its Response).
STEP="where the main window stood"
dbus-monitor --session "interface='org.freedesktop.portal.Screenshot'" \
    "interface='org.freedesktop.portal.Request',member='Response'" >"$DIR/monitor.log" 2>&1 &
MONITOR=$!
right=0
times=()
for i in $(seq 20); do
    x=$((WX + 40 + i * 7))
    y=$((WY + 60 + i * 5))
    main_active
    start=$(date +%s%N)
    gnome key alt s >/dev/null
    wait_windows CaptureForm 1
    times+=($((($(date +%s%N) - start) / 1000000)))
    wait_windows "$MAIN" 0
    sleep 0.2
    gnome move "$x" "$y" >/dev/null
    sleep 0.2
    gnome press 1 >/dev/null
    gnome release 1 >/dev/null
    wait_windows CaptureForm 0
    wait_windows "$MAIN" 1
    got=""
    for _ in $(seq 20); do
        got=$(gnome color)
        [ "$got" = "$(expected "$x" "$y")" ] && break
        sleep 0.05
    done
    [ "$got" = "$(expected "$x" "$y")" ] && right=$((right + 1))
done
kill "$MONITOR" 2>/dev/null || true
wait "$MONITOR" 2>/dev/null || true
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
asks=$(grep -c 'member=Screenshot' "$DIR/monitor.log" || true)
echo "gnome: where the main window stood, $right of 20 picks gave the background"
echo "gnome: Alt+S to the capture window, median of 20: $(median "${times[@]}") ms; portal requests: $asks for 20 captures"
[ "$right" -eq 20 ] || fail "$right of 20 picks where the main window stood gave the background"

# The permission denied: the refused message, which Return closes.
STEP="permission denied"
before=$(gnome color)
gnome_permission no
main_active
gnome key alt s >/dev/null
wait_windows Kromlo 1
text=$(gnome text Kromlo)
grep -q "refused" <<<"$text" && grep -q "permission-remove screenshot screenshot" <<<"$text" ||
    fail "the error box says: $text"
[ "$(gnome windows CaptureForm)" = 0 ] || fail "a capture window showed without a picture"
gnome key return >/dev/null
wait_windows Kromlo 0
wait_windows "$MAIN" 1
color_is "$before"
gnome_permission yes

# close: Esc in the main window ends the program, without an error.
close() {
    STEP="close"
    main_active
    gnome key esc >/dev/null
    for _ in $(seq 100); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end on Esc"
    wait "$APP_PID" || fail "the program exited with an error: $(tail -n5 "$DIR/app.log")"
    APP_PID=""
}
close

# --- scale 2 -----------------------------------------------------------------
# The monitor at scale 2: every device pixel pickable, odd ones and the
# corners of the pattern included (the pointer moves in device pixels).
STEP="scale 2"
stop_gnome_session
start_gnome_session "$DIR/session2" "$DRIVER" "$SIZE" 2 || fail "the GNOME session did not start"
SCALE=2
show_background 500 250
QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$KROMLO_BIN" >"$DIR/app.log" 2>&1 &
APP_PID=$!
wait_windows "$MAIN" 1
sleep 0.5
read -r WX WY WW WH <<<"$(gnome changed 80)"
[ -n "${WH:-}" ] || fail "the main window is not on the screen"
for at in "1001 501" "1002 502" "$((WX + 71)) $((WY + 93))" "0 $((H - 1))" "$((W - 1)) $((H - 1))"; do
    read -r x y <<<"$at"
    exact_pick "$x" "$y" "$(expected "$x" "$y")"
done
close
echo "e2e gnome: ok"
