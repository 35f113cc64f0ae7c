#!/usr/bin/env bash
# The screen pick on an X display of two monitors side by side: Xorg with the
# dummy video driver (Xvfb cannot define monitors), its outputs DUMMY0
# (1280x720 at 0,0) and DUMMY1 (1280x720 at 1280,0) on one 2560x720 screen.
# Each output has a CRTC of its own: the X server keeps the pointer on the
# CRTCs, so a monitor made with `xrandr --setmonitor` alone could not be
# pointed at. The root window shows a pattern whose every pixel names its own
# place. Real X input: one capture window covers each monitor, presses on
# either monitor pick the exact device pixel, the pixels where the monitors
# meet included, and Esc in either window cancels; the same with DUMMY1 at a
# scale factor of 2 (QT_SCREEN_SCALE_FACTORS), where odd device pixels are
# picked too.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

command -v Xorg >/dev/null || fail "Xorg not found: install xserver-xorg-core"
[ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    fail "the dummy video driver is missing: install xserver-xorg-video-dummy"
command -v display >/dev/null || fail "display not found: install imagemagick"

# start_xorg: the two-monitor display on a free number; exports DISPLAY.
start_xorg() {
    cat >"$E2E_TMP/xorg.conf" <<'EOF'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 2560 1080
    EndSubSection
EndSection
EOF
    Xorg -noreset -nolisten tcp -config "$E2E_TMP/xorg.conf" -logfile "$E2E_TMP/xorg.log" \
        -displayfd 3 3>"$E2E_TMP/display" >"$E2E_TMP/xorg.out" 2>&1 &
    XVFB_PID=$! # the display server that cleanup ends
    for _ in $(seq 200); do
        [ -s "$E2E_TMP/display" ] && break
        sleep 0.05
    done
    [ -s "$E2E_TMP/display" ] || fail "Xorg did not start: $(tail -n5 "$E2E_TMP/xorg.out")"
    export DISPLAY=":$(head -n1 "$E2E_TMP/display")"
    xrandr --addmode DUMMY1 1280x720
    xrandr --output DUMMY0 --mode 1280x720 --pos 0x0 --output DUMMY1 --mode 1280x720 --pos 1280x0
    local size
    size=$(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
    [ "$size" = 2560x720 ] || fail "the screen is $size"
}

# expected X Y: the pattern's color at device pixel (X, Y) as RRGGBB. Red is
# x's low byte, green y's low byte, blue the high nibbles of x (low) and y.
expected() {
    printf '%02X%02X%02X' $(($1 & 255)) $(($2 & 255)) $((($1 >> 8) | (($2 >> 8) << 4)))
}

# show_pattern: fills the root window with the pattern, once the program runs
# (the server resets the root window when its last client leaves).
show_pattern() {
    python3 - 2560 720 "$E2E_TMP/pattern.ppm" <<'EOF'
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
    # display reports failure even when it has set the background.
    display -window root "$E2E_TMP/pattern.ppm" 2>/dev/null || true
    [ "$(pixel 2001 5)" = "$(expected 2001 5)" ] || fail "the pattern is not on the screen"
}

# capture_windows: the visible capture windows' ids, one a line.
capture_windows() {
    xdotool search --onlyvisible --name '^CaptureForm$' 2>/dev/null || true
}

# open_capture: the accelerator of "&Screencolor"; the main window goes and
# two capture windows show, one over each monitor.
open_capture() {
    xdotool key alt+s
    local ids="" places=""
    for _ in $(seq 100); do
        ids=$(capture_windows)
        [ "$(grep -c . <<<"$ids")" -eq 2 ] && break
        sleep 0.05
    done
    for id in $ids; do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        places+="$X,$Y,$WIDTH,$HEIGHT;"
    done
    [ "$places" = "0,0,1280,720;1280,0,1280,720;" ] || [ "$places" = "1280,0,1280,720;0,0,1280,720;" ] ||
        fail "${STEP:-}: capture windows at '$places', not one over each monitor"
    CAPTURE_IDS=$ids
    sleep 0.2 # the frozen screen shows from the start; the prompts may follow
}

# preview_is RRGGBB: the capture windows are gone and the main window shows
# RRGGBB in its preview.
preview_is() {
    for _ in $(seq 100); do
        [ -z "$(capture_windows)" ] && break
        sleep 0.05
    done
    [ -z "$(capture_windows)" ] || fail "${STEP:-}: the capture windows did not go"
    local got=""
    for _ in $(seq 40); do
        got=$(pixel "$PREVIEW_X" "$PREVIEW_Y")
        [ "$got" = "$1" ] && return 0
        sleep 0.05
    done
    fail "${STEP:-}: the preview shows $got, expected $1"
}

# pick X Y [BUTTON]: one whole capture with a press at device pixel (X, Y).
pick() {
    STEP="pick at $1,$2 with button ${3:-1}"
    open_capture
    xdotool mousemove "$1" "$2" click "${3:-1}"
    preview_is "$(expected "$1" "$2")"
}

start_xorg
for factors in "" "DUMMY0=1;DUMMY1=2"; do
    start_app QT_SCREEN_SCALE_FACTORS="$factors"
    show_pattern
    PREVIEW_X=$((WIN_X + 70))
    PREVIEW_Y=$((WIN_Y + 70))
    [ "$(pixel "$PREVIEW_X" "$PREVIEW_Y")" = FFFFFF ] || fail "the preview is not at $PREVIEW_X,$PREVIEW_Y"

    # Esc in either window cancels.
    for n in 1 2; do
        STEP="scale factors '$factors': Esc in capture window $n"
        open_capture
        xdotool windowfocus --sync "$(sed -n "${n}p" <<<"$CAPTURE_IDS")" key a Escape
        preview_is FFFFFF
    done

    pick "$PREVIEW_X" "$PREVIEW_Y"  # where the main window stood
    pick 301 203 3                  # on DUMMY0
    pick 1279 5                     # its last column
    pick 1280 6 2                   # DUMMY1's first column
    pick 1581 203                   # on DUMMY1: at scale 2 an odd device pixel
    pick 2559 719                   # its last pixel
    pick 1000 719 1                 # DUMMY0's last row

    xdotool key Escape # closes the main window
    wait_app_exit
done
echo "e2e x11 monitors: ok"
