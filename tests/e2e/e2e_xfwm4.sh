#!/usr/bin/env bash
# The screen pick on X11 under a compositing window manager (xfwm4 with its
# compositor) with a dock panel that reserves the screen's top (a strut):
# picks exact where the main window stood (20 of 20) and on the panel; the
# capture covers the panel; a double click on the panel during a capture
# reaches neither the panel nor the main window; Esc cancels, and the main
# window gets the keys back each time.
# shellcheck source=../../tools/lib/e2e_x11.sh
source "$(dirname "$0")/../../tools/lib/e2e_x11.sh"

command -v xfwm4 >/dev/null || fail "xfwm4 is missing: tools/lib/common.sh names the packages"
command -v xprop >/dev/null || fail "xprop is missing: tools/lib/common.sh names the packages"
SCREEN_W=1024
SCREEN_H=768
PANEL_H=32
PANEL_COLOR=3366CC
start_xvfb "${SCREEN_W}x$SCREEN_H"
XFWM_PID=""
PANEL_PID=""
BUS_PID=""
trap 'kill $XFWM_PID $PANEL_PID $BUS_PID 2>/dev/null || true; cleanup' EXIT

# xfwm4 reads its settings through xfconfd, which a session bus starts; it
# ends with that bus.
dbus-daemon --session --fork --print-address=3 --print-pid=4 \
    3>"$E2E_TMP/bus-address" 4>"$E2E_TMP/bus-pid" 2>"$E2E_TMP/bus.log" ||
    fail "no session bus: $(cat "$E2E_TMP/bus.log")"
BUS_PID=$(head -n1 "$E2E_TMP/bus-pid")
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_TMP/bus-address")
export DBUS_SESSION_BUS_ADDRESS

xfwm4 --compositor=on --sm-client-disable >"$E2E_TMP/xfwm4.log" 2>&1 &
XFWM_PID=$!
# The manager runs once it has taken the screen's manager selection, and
# composites once it owns _NET_WM_CM_S0: xprop reads neither, but the
# supporting-WM check window shows up on the root.
wait_until "xfwm4 did not start: $(tail -n3 "$E2E_TMP/xfwm4.log")" \
    sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

# The panel: a plain window made a dock with a strut over the top PANEL_H
# rows; mapped again, the manager takes it as such.
convert -size "${SCREEN_W}x$PANEL_H" "xc:#$PANEL_COLOR" "$E2E_TMP/panel.png"
display -title kromlo-panel -geometry "+0+0" "$E2E_TMP/panel.png" 2>/dev/null &
PANEL_PID=$!
wait_until "the panel did not show" visible "^kromlo-panel"
PANEL=$(xdotool search --onlyvisible --name "^kromlo-panel" | head -n1)
xdotool windowunmap --sync "$PANEL"
xprop -id "$PANEL" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DOCK
xprop -id "$PANEL" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0, 0, $PANEL_H, 0"
xprop -id "$PANEL" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL \
    "0, 0, $PANEL_H, 0, 0, 0, 0, 0, 0, $((SCREEN_W - 1)), 0, 0"
xdotool windowmap --sync "$PANEL"
xdotool windowmove --sync "$PANEL" 0 0 2>/dev/null || true
sleep 0.5

# The background: the pattern in a desktop window (the compositor draws no
# root window background of its own), under the panel and every window.
pattern write "$E2E_TMP/pattern.ppm" "$SCREEN_W" "$SCREEN_H" coordinates
display -title kromlo-backdrop -geometry +0+0 "$E2E_TMP/pattern.ppm" 2>/dev/null &
BACKDROP_PID=$!
trap 'kill $XFWM_PID $PANEL_PID $BUS_PID $BACKDROP_PID 2>/dev/null || true; cleanup' EXIT
wait_until "the backdrop did not show" visible "^kromlo-backdrop"
BACKDROP=$(xdotool search --onlyvisible --name "^kromlo-backdrop" | head -n1)
xdotool windowunmap --sync "$BACKDROP"
xprop -id "$BACKDROP" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DESKTOP
xdotool windowmap --sync "$BACKDROP"
xdotool windowmove --sync "$BACKDROP" 0 0 2>/dev/null || true
sleep 0.5
start_app
wait_until "the pattern is not on the screen: $(pixel 1001 705) at 1001,705" \
    shows 1001 705 "$(expected 1001 705)"
[ "$(pixel 500 10)" = "$PANEL_COLOR" ] || fail "the panel is not at the top: $(pixel 500 10) at 500,10"
WINDOWS_BEFORE=$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)

# active_is_main: the main window has the keys.
active_is_main() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$MAIN_WIN" ]
}

# capture_shown: a capture window shows, CAPTURE_WIN.
capture_shown() {
    CAPTURE_WIN=$(capture_windows | head -n1)
    [ -n "$CAPTURE_WIN" ]
}

open_capture() {
    wait_until "the main window does not have the keys" active_is_main
    xdotool key alt+s
    wait_until "${STEP:-}: no capture window" capture_shown
    wait_until "${STEP:-}: the main window stays" gone '^Kromlo v1\.03$'
    sleep 0.3
    eval "$(xdotool getwindowgeometry --shell "$CAPTURE_WIN")"
    [ "$X,$Y,$WIDTH,$HEIGHT" = "0,0,$SCREEN_W,$SCREEN_H" ] ||
        fail "${STEP:-}: the capture window lies at $X,$Y ${WIDTH}x$HEIGHT, not over the screen"
}

# main_back: the capture went and the main window is back.
main_back() {
    wait_until "${STEP:-}: the capture window stays" gone '^CaptureForm$'
    wait_until "${STEP:-}: the main window does not come back" visible_windows 1
}

main_place() { # WIN_X, WIN_Y: where the main window stands
    eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
    WIN_X=$X
    WIN_Y=$Y
}

# back_with RRGGBB: the capture went, the main window is back with the keys
# and shows RRGGBB in its preview.
back_with() {
    main_back
    wait_until "${STEP:-}: the main window does not have the keys" active_is_main
    main_place
    poll shows $((WIN_X + 70)) $((WIN_Y + 70)) "$1" || fail "${STEP:-}: the preview shows $SEEN, not $1"
}

# pick X Y: a whole click there in a capture.
pick() {
    open_capture
    xdotool mousemove "$1" "$2" click 1
}

STEP="on the panel"
pick 500 10
back_with "$PANEL_COLOR"

STEP="where the main window stood"
right=0
for i in $(seq 20); do
    x=$((WIN_X + 150 + (i % 5) * 40))
    y=$((WIN_Y + 150 + (i / 5) * 30))
    pick "$x" "$y"
    main_back
    sleep 0.2
    main_place
    poll -t 1 shows $((WIN_X + 70)) $((WIN_Y + 70)) "$(expected "$x" "$y")" && right=$((right + 1))
done
echo "xfwm4: where the main window stood, $right of 20 picks gave the background"
[ "$right" -eq 20 ] || fail "$right of 20 picks where the main window stood gave the background"

# A double click on the panel: the first press picks; the rest stays on the
# capture, so the panel opens no window of its own (display opens its
# command window on a click).
STEP="double click on the panel"
open_capture
xdotool mousemove 300 12 click --repeat 2 --delay 80 1
back_with "$PANEL_COLOR"
sleep 0.5
[ "$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)" = "$WINDOWS_BEFORE" ] ||
    fail "a window opened beneath the capture: $(xdotool search --onlyvisible --name . getwindowname %@ | tr '\n' ';')"

STEP="Esc"
open_capture
xdotool key Escape
back_with "$PANEL_COLOR"

# The double click's check can fail: a click on the panel itself opens that window.
STEP="a click on the panel itself"
xdotool mousemove 300 12 click 1
more_windows_than() { # N: more than N windows of any program show
    [ "$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)" -gt "$1" ]
}
wait_until "a click on the panel opens no window, so the double click proved nothing" \
    more_windows_than "$WINDOWS_BEFORE"
echo "e2e xfwm4: ok"
