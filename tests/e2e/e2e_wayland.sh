#!/usr/bin/env bash
# The screen pick in a real Wayland session, run headless (tools/lib/wayland.sh):
# the program runs as a Wayland client and reads the screen through the
# desktop portal, as on desktops whose compositor offers no copy of its
# outputs (sway does: e2e_wayland_scales.sh tests that way; here the test aid
# KROMLO_FORCE_PORTAL makes the program ask the portal). Each output's
# background is a picture whose every pixel names its own place, so the color
# that the main window shows after a pick tells which pixel was picked.
#  - One output at scale 1: the capture covers it, the main window is not in
#    the frozen picture (20 of 20 picks where it stood), presses of each
#    button pick the exact device pixel, edges included; Esc cancels; the capture leaves no file behind; the hex
#    text copied from the preview's menu is what another program (wl-paste)
#    reads.
#  - A second output at scale 2 beside it: one capture window on each, an odd
#    device pixel of the second picked exactly, Esc in either window cancels.
#    The portal returns such a desktop as one picture at scale 2, the first
#    output enlarged with its pixels blended: a pick there is a blend of the
#    pixel and its neighbours only (measured on a background of sharp
#    contrasts, and printed).
#  - kromlo --pick prints the exact pixel and exits 0; Esc prints nothing
#    and exits 1. Its magnifier shows the pixel under the pointer as one
#    framed square, at scale 2 too; the arrows move its aim by device pixels
#    and Enter picks there.
#  - The portal stopped: the error box shows and the main window comes back
#    unchanged.
#  - The stored window position is neither applied nor overwritten.
# shellcheck source=../../tools/lib/e2e_wayland.sh
source "${KROMLO_LIB:-$(dirname "$0")/../../tools/lib}/e2e_wayland.sh"
start_session 1280x720
export KROMLO_FORCE_PORTAL=1

# pick_color X Y: one whole capture with a press of the left button at
# logical layout position (X, Y); leaves the preview's color in PICKED.
pick_color() {
    STEP="pick at $1,$2"
    open_capture
    press_at "$1" "$2" 1
    capture_gone
    sleep 0.3 # drawn
    PICKED=$(pixel "$PREVIEW_X" "$PREVIEW_Y")
}

# --- one output at scale 1 --------------------------------------------------
show_pattern HEADLESS-1
[ "$(pixel 1001 5)" = "$(expected 1001 5)" ] || fail "the pattern is not on the screen"
place_window_at 50 40
"$KROMLO_BIN" >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
main_window
[ "$(pixel "$PREVIEW_X" "$PREVIEW_Y")" = FFFFFF ] || fail "the preview is not at $PREVIEW_X,$PREVIEW_Y"

# The capture covers the output, and its frozen picture does not show the
# main window: where it stood, the pattern shows.
STEP="first capture"
OUTPUTS=1
open_capture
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

pick "$((WIN_X + 70)).5" "$((WIN_Y + 70)).5" 1 "$(expected $((WIN_X + 70)) $((WIN_Y + 70)))" # where the main window stood
pick 0.5 0.5 3 "$(expected 0 0)"
pick 1279.5 719.5 2 "$(expected 1279 719)"
pick 301.5 203.5 1 "$(expected 301 203)"

# Where the main window stood, 20 captures in a row: never in the picture.
STEP="where the main window stood"
dbus-monitor --session "interface='org.freedesktop.portal.Screenshot'" >"$E2E_TMP/monitor.log" 2>&1 &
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
    press_keys alt+s
    wait_windows CaptureForm 1
    times+=($((($(date +%s%N) - start) / 1000000)))
    wait_windows 'Kromlo v1.03' 0
    sleep 0.6 # drawn, and fullscreen where the compositor put it
    press_at "$x.5" "$y.5" 1
    capture_gone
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
echo "wayland: Alt+S to the capture window, median of 20: $(printf '%s\n' "${times[@]}" | sort -n | sed -n 10p) ms; portal requests: $(grep -c 'member=Screenshot' "$E2E_TMP/monitor.log" || true) for 20 captures"
[ "$right" -eq 20 ] || fail "$right of 20 picks where the main window stood gave the background"
pick 301.5 203.5 1 "$(expected 301 203)"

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
    "$KROMLO_BIN" --pick "$@" >"$E2E_TMP/pick.out" 2>"$E2E_TMP/pick.err" &
    PICK_PID=$!
    wait_windows CaptureForm "${PICK_WINDOWS:-1}"
    [ "$(windows 'Kromlo v1.03' | grep -c .)" -le 1 ] || fail "the pick showed a main window"
    sleep 0.6 # drawn, and fullscreen where the compositor put it
}
# pick_ends STATUS: the pick ends by itself with STATUS.
pick_ends() {
    poll ended "$PICK_PID" || true # the status below tells
    local rc=0
    wait "$PICK_PID" || rc=$?
    [ "$rc" = "$1" ] || fail "ended with status $rc, expected $1: $(cat "$E2E_TMP/pick.err")"
}
# A place the running program's window does not cover.
x=1200
[ "$WIN_X" -lt 900 ] || x=100
pick_run --format html
wayland_click "$x.5" 650.5 1
pick_ends 0
want="#$(expected "$x" 650 | tr A-F a-f)"
[ "$(cat "$E2E_TMP/pick.out")" = "$want" ] || fail "printed '$(cat "$E2E_TMP/pick.out")', expected $want"
pick_run --format rgb
wayland_key Escape
pick_ends 1
[ ! -s "$E2E_TMP/pick.out" ] || fail "Esc printed '$(cat "$E2E_TMP/pick.out")'"
[ ! -e "$PORTAL_FILE" ] || fail "the pick left $PORTAL_FILE behind"

# magnified OUTPUT X Y SIDE DX: the output shows its device pixel (X, Y), the
# pattern's (DX + X, Y), magnified as one framed square SIDE device pixels
# wide (the pointer's tip may cover the pixel itself).
magnified() {
    local wrong
    grim -o "$1" -t ppm "$E2E_TMP/shot.ppm"
    wrong=$(python3 "$KROMLO_LIB/magnified.py" "$E2E_TMP/shot.ppm" "$2" "$3" "$4" \
        "$(expected $(($5 + $2)) "$3")" 2>&1) || fail "pixel $2,$3 of $1 in the magnifier: $wrong"
}

# aim_and_pick OUTPUT DX SCALE X Y TX TY KEYS...: in the command line's pick
# the pointer onto device pixel (X, Y) of the output at layout x DX and
# SCALE shows that pixel in the magnifier; the keys but the last move the
# aim to (TX, TY), which the magnifier then shows, and the last key picks
# it. (A Wayland client cannot move the pointer itself: the aim moves alone.)
aim_and_pick() {
    local output=$1 dx=$2 scale=$3 x=$4 y=$5 tx=$6 ty=$7
    shift 7
    local keys=("$@") side=$((8 * scale))
    pick_run --format hex
    swaymsg -q seat - cursor set "$(python3 -c "print($dx + ($x + 0.5) / $scale)")" \
        "$(python3 -c "print(($y + 0.5) / $scale)")"
    sleep 0.3
    magnified "$output" "$x" "$y" "$side" "$dx"
    wayland_key "${keys[@]:0:${#keys[@]}-1}"
    sleep 0.3
    magnified "$output" "$tx" "$ty" "$side" "$dx"
    wayland_key "${keys[-1]}"
    pick_ends 0
    [ "$(cat "$E2E_TMP/pick.out")" = "$(expected $((dx + tx)) "$ty")" ] ||
        fail "the keys ${keys[*]} printed '$(cat "$E2E_TMP/pick.out")', expected $(expected $((dx + tx)) "$ty")"
}

STEP="magnifier"
aim_and_pick HEADLESS-1 0 1 401 303 403 304 Right Right Down Return

# --- a second output at scale 2 ---------------------------------------------
STEP="second output"
swaymsg -q create_output
swaymsg -q output HEADLESS-2 resolution 1280x720 position 1280 0 scale 2
show_pattern HEADLESS-2 coordinates 1280
OUTPUTS=2
open_capture
[ "$(windows CaptureForm | sort)" = "$(printf '0 0 1280 720\n1280 0 640 360')" ] ||
    fail "the capture windows lie at $(windows CaptureForm | tr '\n' ';'), not over the outputs"
wayland_key Escape
wait_windows CaptureForm 0
main_window
pick 1430.75 101.75 1 "$(expected 1581 203)" # device pixel 301,203 of the second output
pick 1919.75 359.75 3 "$(expected 2559 719)"   # its last device pixel

# Each device pixel of the scale-2 output, odd ones too, shows in the
# magnifier as a square of its own; the aim moves by device pixels.
STEP="magnifier at scale 2"
PICK_WINDOWS=2 aim_and_pick HEADLESS-2 1280 2 301 203 300 202 Left Up space

# Esc in either capture window cancels.
for at in "640 360" "1600 200"; do
    read -r x y <<<"$at"
    STEP="Esc on the output at $x,$y"
    before=$(pixel "$PREVIEW_X" "$PREVIEW_Y")
    open_capture
    swaymsg -q "[con_id=$(con_on CaptureForm "$x" "$y")] focus"
    wayland_key a Escape
    preview_is "$before"
done

# The first output, enlarged by the portal: a pick there is a blend of the
# device pixel and its eight neighbours, and of nothing further away.
STEP="scale-1 output beside a scale-2 one"
show_pattern HEADLESS-1 sharp 0
exact=0
for at in "301 203" "640 401" "1000 77"; do
    read -r x y <<<"$at"
    pick_color "$x.5" "$y.5"
    read -r where off <<<"$(pattern blend "$x" "$y" "$PICKED")"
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
wait_app_exit
settings=$(cat "$XDG_CONFIG_HOME/Vellmark/Kromlo.reg")
for line in '"Top"=dword:00000028' '"Left"=dword:00000032' '"Color1"="$00FFFFFF"'; do
    grep -qF "$line" <<<"$settings" || fail "the settings file lacks $line: $settings"
done
echo "e2e wayland: ok"
