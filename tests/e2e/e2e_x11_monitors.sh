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
# picked too. Last, captures after the monitors change.
# shellcheck source=../../tools/lib/e2e_x11.sh
source "$(dirname "$0")/../../tools/lib/e2e_x11.sh"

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
    poll -t 10 test -s "$E2E_TMP/display" || fail "Xorg did not start: $(tail -n5 "$E2E_TMP/xorg.out")"
    export DISPLAY=":$(head -n1 "$E2E_TMP/display")"
    xrandr --addmode DUMMY1 1280x720
    xrandr --output DUMMY0 --mode 1280x720 --pos 0x0 --output DUMMY1 --mode 1280x720 --pos 1280x0
    [ "$(screen_size)" = "2560 720" ] || fail "the screen is $(screen_size)"
}

# One capture window over each monitor; the frozen screen shows from the
# start, the prompts may follow.
CAPTURE_PLACES="0,0,1280,720;1280,0,1280,720;"
CAPTURE_SETTLE=0.2

start_xorg
for factors in "" "DUMMY0=1;DUMMY1=2"; do
    start_app QT_SCREEN_SCALE_FACTORS="$factors"
    show_pattern 2001 5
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
# After the monitors change, the next capture's windows cover the monitors
# as they are then and show the screen as it is then, never an earlier
# capture's picture: the right monitor unplugged and the left one at a new
# resolution, then the right one back.
# screen_is W H: the whole screen is W x H.
screen_is() {
    [ "$(screen_size)" = "$1 $2" ]
}
# shows_all RRGGBB X,Y...: the screen shows that color at each place.
shows_all() {
    local want=$1 at
    shift
    for at in "$@"; do
        shows "${at%,*}" "${at#*,}" "$want" || fail "the screen shows $SEEN at $at, not $want"
    done
}
start_app
show_pattern 2001 5
STEP="monitors change: the first capture"
open_capture
press_keys Escape
capture_gone
STEP="monitors change: one monitor left, at 1024x768"
xrandr --output DUMMY1 --off --output DUMMY0 --mode 1024x768 --pos 0x0 --fb 1024x768
wait_until "the screen did not become 1024x768" screen_is 1024 768
xsetroot -solid '#3366CC'
sleep 0.5 # the program hears of the change
CAPTURE_PLACES="0,0,1024,768;" open_capture
shows_all 3366CC 1023,767 700,500 20,700 1000,100
press_at 600 400 1
PREVIEW_X=$((WIN_X + 70)) PREVIEW_Y=$((WIN_Y + 70)) preview_is 3366CC
STEP="monitors change: the right monitor back"
xrandr --output DUMMY0 --mode 1280x720 --pos 0x0 --output DUMMY1 --mode 1280x720 --pos 1280x0
wait_until "the screen did not become 2560x720" screen_is 2560 720
show_pattern 2001 5
sleep 0.5
open_capture
shows_all "$(expected 2559 719)" 2559,719
shows_all "$(expected 1700 500)" 1700,500
shows_all "$(expected 1023 700)" 1023,700
shows_all "$(expected 1200 600)" 1200,600
press_at 1581 203 1
preview_is "$(expected 1581 203)"
xdotool key Escape
wait_app_exit
echo "e2e x11 monitors: ok"
