#!/usr/bin/env bash
# Kromlo.exe under Wine, driven with real X input as the Linux program is
# (Wine's windows are X windows): the main window's caption, a typed hex
# value in the preview, screen picks of a known backdrop exact to the pixel,
# a color parked in a slot; Esc closes and saves into Wine's registry, and
# the next start loads what is there. Run by wine_tests.sh, which provides
# DISPLAY, a private Xvfb of 1024x768, and WINEPREFIX.
#   e2e_wine.sh KROMLO_EXE
# shellcheck source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
EXE="$1"
KEY='HKCU\Software\Vellmark\Kromlo'
# lib.sh sets up Qt's platform for the Linux program; the Windows one has its
# own.
unset QT_QPA_PLATFORM
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
    fail "run by wine_tests.sh"
fi

# Without a window manager Wine leaves the X input focus alone, so keys go to
# the window under the pointer: it rests on the main window whenever keys are
# typed (point_at_window). Which window is active is Wine's own business, as
# on Windows.
point_at_window() {
    xdotool mousemove "$PREVIEW_X" "$PREVIEW_Y"
}

# wait_until WHAT COMMAND...: polls COMMAND for up to 10 s; fails naming WHAT.
wait_until() {
    local what=$1
    shift
    for _ in $(seq 200); do
        "$@" && return 0
        sleep 0.05
    done
    fail "$what"
}

shows() { # X Y RRGGBB
    [ "$(pixel "$1" "$2")" = "$3" ]
}

visible() { # NAME-REGEX
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}

gone() { # NAME-REGEX
    ! visible "$1"
}

# start_kromlo: starts Kromlo.exe and waits for its main window; sets
# MAIN_WIN, WIN_X, WIN_Y (its client area on the screen).
start_kromlo() {
    wine "$EXE" >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
    MAIN_WIN=""
    # The first start of a program in a new prefix takes a few seconds.
    for _ in $(seq 600); do
        MAIN_WIN=$(xdotool search --onlyvisible --name '^Kromlo v1\.03$' 2>/dev/null | head -n1 || true)
        [ -n "$MAIN_WIN" ] && break
        kill -0 "$APP_PID" 2>/dev/null || fail "Kromlo.exe ended early: $(cat "$E2E_TMP/app.log")"
        sleep 0.05
    done
    [ -n "$MAIN_WIN" ] || fail "no main window with the caption \"Kromlo v1.03\""
    [ "$(xdotool getwindowname "$MAIN_WIN")" = "Kromlo v1.03" ] || fail "caption $(xdotool getwindowname "$MAIN_WIN")"
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
    WIN_X=$X
    WIN_Y=$Y
    PREVIEW_X=$((WIN_X + 70))
    PREVIEW_Y=$((WIN_Y + 70))
}

# stop_kromlo: Esc (the hex field leaves it to the window) closes the window,
# and the program ends by itself.
stop_kromlo() {
    point_at_window
    xdotool key Escape
    for _ in $(seq 200); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$APP_PID" 2>/dev/null && fail "Kromlo.exe did not end after Esc"
    wait "$APP_PID" || fail "Kromlo.exe exited with an error: $(cat "$E2E_TMP/app.log")"
    APP_PID=""
}

# type_hex RRGGBB: S&ettings focuses the hex field and selects its text when the
# focus comes from elsewhere (Tab first); the typed color shows in the preview.
type_hex() {
    point_at_window
    xdotool key Tab alt+e
    xdotool type --delay 30 "$1"
    wait_until "the preview shows $(pixel "$PREVIEW_X" "$PREVIEW_Y") after typing $1" \
        shows "$PREVIEW_X" "$PREVIEW_Y" "$1"
}

# pick X Y: the accelerator of "&Screencolor", a press at screen pixel (X, Y);
# the preview then shows the backdrop's color there.
pick() {
    point_at_window
    xdotool key alt+s
    wait_until "no capture window" visible '^CaptureForm$'
    wait_until "the main window stays during the capture" gone '^Kromlo v1\.03$'
    local capture
    capture=$(xdotool search --onlyvisible --name '^CaptureForm$' | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$capture")"
    [ "$X,$Y,$WIDTH,$HEIGHT" = "0,0,1024,768" ] ||
        fail "capture window at $X,$Y size ${WIDTH}x$HEIGHT, not over the screen"
    sleep 0.3
    xdotool mousemove "$1" "$2" click 1
    wait_until "the capture window stays" gone '^CaptureForm$'
    wait_until "the main window does not come back" visible '^Kromlo v1\.03$'
    local want
    want=$(expected "$1" "$2")
    wait_until "pick at $1,$2: the preview shows $(pixel "$PREVIEW_X" "$PREVIEW_Y"), expected $want" \
        shows "$PREVIEW_X" "$PREVIEW_Y" "$want"
}

# slot_center N: the middle of slot N on the screen, as "X Y".
slot_center() {
    echo "$((WIN_X + 7 + 7 + 30 * ($1 - 1) + 12)) $((WIN_Y + 134 + 17 + 12))"
}

# park N: saves the current color to slot N by the slot's menu item
# "&Save current to this slot".
park() {
    local want
    want=$(pixel "$PREVIEW_X" "$PREVIEW_Y")
    # shellcheck disable=SC2046
    xdotool mousemove $(slot_center "$1") click 3
    sleep 0.5
    xdotool key s # the menu is under the pointer
    # shellcheck disable=SC2046
    wait_until "slot $1 does not show $want" shows $(slot_center "$1") "$want"
}

# reg_value NAME: the value's type and data as `reg query` prints them, one
# blank between.
reg_value() {
    wine reg query "$KEY" /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v name="$1" '$1 == name { $1 = ""; sub(/^ +/, ""); print }'
}

# signed HEX: a REG_DWORD as the signed 32-bit number it holds.
signed() {
    local n=$(($1))
    echo $((n >= 2147483648 ? n - 4294967296 : n))
}

# --- First run: no settings yet ---------------------------------------------
wine reg query "$KEY" >/dev/null 2>&1 && fail "the new prefix already has $KEY"
start_kromlo
shows "$PREVIEW_X" "$PREVIEW_Y" FFFFFF || fail "the preview is not white at the start"

type_hex 12A4C8
park 2

show_pattern
pick 613 509
pick 1001 700
park 5
stop_kromlo

# Saved into Wine's registry, typed as the program writes them.
# shellcheck disable=SC2016 # the $ is part of the stored color texts
top=$(reg_value Top)
left=$(reg_value Left)
[[ "$top" == "REG_DWORD 0x"* ]] || fail "Top is \"$top\""
[[ "$left" == "REG_DWORD 0x"* ]] || fail "Left is \"$left\""
for n in 1 3 4 6 7; do
    [ "$(reg_value "Color$n")" = 'REG_SZ $00FFFFFF' ] || fail "Color$n is \"$(reg_value "Color$n")\""
done
[ "$(reg_value Color2)" = 'REG_SZ $00C8A412' ] || fail "Color2 is \"$(reg_value Color2)\""
# The pick at 1001,700: red E9, green BC, blue 23 as the color hex text.
[ "$(expected 1001 700)" = E9BC23 ] || fail "the backdrop's pattern changed"
[ "$(reg_value Color5)" = 'REG_SZ $0023BCE9' ] || fail "Color5 is \"$(reg_value Color5)\""

# --- Second run: the saved slots, a position and a foreign value set by reg --
first_x=$WIN_X
first_y=$WIN_Y
top=$(signed "${top#REG_DWORD }")
left=$(signed "${left#REG_DWORD }")
wine reg add "$KEY" /v Top /t REG_DWORD /d $((top + 40)) /f >/dev/null
wine reg add "$KEY" /v Left /t REG_DWORD /d $((left - 30)) /f >/dev/null
wine reg add "$KEY" /v Note /t REG_SZ /d "not Kromlo's" /f >/dev/null
wine reg add "$KEY\\Sub" /v Top /t REG_DWORD /d 7 /f >/dev/null

start_kromlo
[ "$WIN_X,$WIN_Y" = "$((first_x - 30)),$((first_y + 40))" ] ||
    fail "second run at $WIN_X,$WIN_Y, not $((first_x - 30)),$((first_y + 40))"
for n in 1 2 3 4 5 6 7; do
    case $n in
    2) want=12A4C8 ;;
    5) want=E9BC23 ;;
    *) want=FFFFFF ;;
    esac
    # shellcheck disable=SC2046
    wait_until "slot $n shows $(pixel $(slot_center "$n")) after the restart, expected $want" \
        shows $(slot_center "$n") "$want"
done
shows "$PREVIEW_X" "$PREVIEW_Y" FFFFFF || fail "the preview is not white after the restart"
stop_kromlo

[ "$(reg_value Top)" = "REG_DWORD $(printf '0x%x' $((top + 40)))" ] || fail "Top is \"$(reg_value Top)\""
[ "$(reg_value Note)" = "REG_SZ not Kromlo's" ] || fail "Note is \"$(reg_value Note)\""
wine reg query "$KEY\\Sub" /v Top 2>/dev/null | tr -d '\r' | grep -q 'REG_DWORD *0x7$' ||
    fail "the subkey's value changed"
echo "e2e wine: ok"
