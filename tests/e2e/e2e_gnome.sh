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
LIB="${KROMLO_LIB:-$(dirname "$0")/../../tools/lib}"
# shellcheck source=../../tools/lib/gnome.sh
source "$LIB/gnome.sh"

# gnome-shell misbehaves as root: the rest runs as an unprivileged user.
if [ -z "${KROMLO_WAYLAND_DIR:-}" ]; then
    here=$(dirname "$0")
    as_session_user "$(mktemp -d /tmp/kromlo-e2e-gnome.XXXXXX)" "$0" "$1" "$here/gnome_driver.py"
    exit $?
fi
# shellcheck source=../../tools/lib/e2e.sh
source "$LIB/e2e.sh"

KROMLO_BIN="$1"
DRIVER="${2:-$(dirname "$0")/gnome_driver.py}"
E2E_TMP="$KROMLO_WAYLAND_DIR"
if [ -n "${ASAN_OPTIONS:-}" ]; then
    # Qt's Wayland client leaves its protocol objects to the end of the
    # process (see e2e_wayland.sh).
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
APP_PID=""
MAIN='Kromlo v1.03'

# on_fail: where KROMLO_E2E_SHOTS names a folder, a picture of the screen and
# the program's output go there.
on_fail() {
    [ -n "${KROMLO_E2E_SHOTS:-}" ] || return 0
    gnome shot "$E2E_TMP/fail.png" >/dev/null && cp "$E2E_TMP/fail.png" "$KROMLO_E2E_SHOTS/" || true
    cp "$E2E_TMP/app.log" "$KROMLO_E2E_SHOTS/" 2>/dev/null || true
}

cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    stop_gnome_session
}
trap cleanup EXIT

# The words of e2e.sh on GNOME, in the monitor's device pixels (the pointer
# moves in them, the shell's screenshots take them). The picked color is the
# one the preview's accessible description reads aloud.
pixel() { gnome pixel "$1" "$2"; }
count_windows() { gnome windows "$1"; }

main_has_keys() { [ "$(gnome active "$MAIN")" = true ]; }

# main_active: the main window has the keys.
main_active() {
    wait_until "the main window did not get the keys back" main_has_keys
}

# open_capture: Alt+S; the main window goes, the capture window shows.
open_capture() {
    main_active
    gnome key alt s >/dev/null
    wait_windows CaptureForm 1
    wait_windows "$MAIN" 0
    sleep 0.3 # drawn
}

# press_at X Y BUTTON: the pointer to device pixel (X, Y), a click there.
press_at() {
    gnome move "$1" "$2" >/dev/null
    sleep 0.2 # mutter takes the motion in a little later than the press
    gnome press "$3" >/dev/null
    sleep 0.05
    gnome release "$3" >/dev/null
}

# capture_gone: the capture window goes, the main window comes back.
capture_gone() {
    wait_windows CaptureForm 0
    wait_windows "$MAIN" 1
}

# preview_shows RRGGBB: the preview's accessible description says RRGGBB.
preview_shows() {
    SEEN=$(gnome color)
    [ "$SEEN" = "$1" ]
}

# color_is RRGGBB: the preview's accessible description comes to RRGGBB.
color_is() {
    poll -t 2 preview_shows "$1" || fail "the preview is $SEEN, expected $1"
}

STEP="session"
SIZE=1920x1080
read -r W H <<<"${SIZE/x/ }"
start_gnome_session "$E2E_TMP/session" "$DRIVER" "$SIZE" || fail "the GNOME session did not start"

STEP="background"
pattern write "$E2E_TMP/pattern.png" "$W" "$H" coordinates
# show_background X Y: the pattern on the background, one picture pixel per
# device pixel ("stretched" to the monitor's device pixels at any scale;
# "centered" halves it at scale 2); (X, Y), in logical pixels, shows it.
show_background() {
    gsettings set org.gnome.desktop.background picture-options stretched
    gsettings set org.gnome.desktop.background picture-uri "file://$E2E_TMP/pattern.png"
    gsettings set org.gnome.desktop.background picture-uri-dark "file://$E2E_TMP/pattern.png"
    poll -t 10 shows "$1" "$2" "$(expected $(($1 * SCALE)) $(($2 * SCALE)))" ||
        fail "the pattern is not on the screen: $SEEN at $1,$2"
}
SCALE=1
show_background 1001 501

# background_clear: nothing below the top bar but the pattern (SEEN: the box
# where the screen differs from it).
background_clear() {
    SEEN=$(gnome changed 40)
    [ "$SEEN" = none ]
}

# start_program TOP: starts the program and waits for its main window; WX,
# WY, WW, WH: where it stands, the box below row TOP where the screen is not
# the pattern.
start_program() {
    QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$KROMLO_BIN" >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
    wait_windows "$MAIN" 1
    sleep 0.5
    read -r WX WY WW WH <<<"$(gnome changed "$1")"
    [ -n "${WH:-}" ] || fail "the main window is not on the screen"
}

# The shell's start-up notice goes after a few seconds.
poll -t 20 background_clear || fail "something stays on the background: $SEEN"

STEP="program"
start_program 40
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
capture_gone
gnome_permission_is yes || fail "Allow did not store the permission"

# The corners: the top bar's as the screen showed them before, the others
# the pattern's; odd pixels, one where the main window stands.
for at in "0 0 bar" "$((W - 1)) 0 bar" "0 $((H - 1))" "$((W - 1)) $((H - 1))" "301 203" \
    "$((WX + 71)) $((WY + 93))" "1001 777"; do
    read -r x y bar <<<"$at"
    if [ -n "$bar" ]; then want=$(pixel "$x" "$y"); else want=$(expected "$x" "$y"); fi
    pick "$x" "$y" 1 "$want"
    gnome_overview_shut || fail "the pick opened the overview"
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
capture_gone
color_is "$(pixel 3 3)"
sleep 0.5
gnome_overview_shut || fail "the double click opened the overview"
STEP="Esc"
open_capture
gnome key esc >/dev/null
capture_gone
color_is "$(pixel 3 3)"

# Where the main window stood, 20 captures in a row; the time from Alt+S to
# the capture window, and of the portal's requests (dbus-monitor pairs each
# Screenshot call with its Response).
STEP="where the main window stood"
dbus-monitor --session "interface='org.freedesktop.portal.Screenshot'" \
    "interface='org.freedesktop.portal.Request',member='Response'" >"$E2E_TMP/monitor.log" 2>&1 &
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
    capture_gone
    poll -t 1 preview_shows "$(expected "$x" "$y")" && right=$((right + 1))
done
kill "$MONITOR" 2>/dev/null || true
wait "$MONITOR" 2>/dev/null || true
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
asks=$(grep -c 'member=Screenshot' "$E2E_TMP/monitor.log" || true)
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
[ "$(count_windows CaptureForm)" = 0 ] || fail "a capture window showed without a picture"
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
    wait_app_exit
}
close

# --- scale 2 -----------------------------------------------------------------
# The monitor at scale 2: every device pixel pickable, odd ones and the
# corners of the pattern included (the pointer moves in device pixels).
STEP="scale 2"
stop_gnome_session
start_gnome_session "$E2E_TMP/session2" "$DRIVER" "$SIZE" 2 || fail "the GNOME session did not start"
SCALE=2
show_background 500 250
start_program 80
for at in "1001 501" "1002 502" "$((WX + 71)) $((WY + 93))" "0 $((H - 1))" "$((W - 1)) $((H - 1))"; do
    read -r x y <<<"$at"
    pick "$x" "$y"
done
close
echo "e2e gnome: ok"
