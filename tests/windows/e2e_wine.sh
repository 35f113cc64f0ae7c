#!/usr/bin/env bash
# Kromlo.exe under Wine, driven with real X input as the Linux program is
# (Wine's windows are X windows): the main window's caption, a typed hex
# value in the preview, screen picks of a known backdrop exact to the pixel,
# a color parked in a slot; Esc closes and saves into Wine's registry, and
# the next start loads what is there. Run by wine_tests.sh, which provides
# DISPLAY, a private Xvfb of 1024x768, and WINEPREFIX.
#   e2e_wine.sh KROMLO_EXE
# shellcheck source=../../tools/lib/e2e_x11.sh
source "$(dirname "$0")/../../tools/lib/e2e_x11.sh"
EXE="$1"
KEY='HKCU\Software\Vellmark\Kromlo'
# Wine is slower than the Linux program: every wait is twice as long, the
# preview's too, and the capture has a while to show before the press.
POLL_SECONDS=10
PREVIEW_SECONDS=10
CAPTURE_SETTLE=0.3
# e2e_x11.sh sets up Qt's platform for the Linux program; the Windows one has its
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
press_keys() {
    point_at_window
    xdotool key "$@"
}

# main_window_shown: sets MAIN_WIN to the main window once it shows; ends
# the test when Kromlo.exe has ended.
main_window_shown() {
    MAIN_WIN=$(xdotool search --onlyvisible --name '^Kromlo v1\.03$' 2>/dev/null | head -n1 || true)
    [ -n "$MAIN_WIN" ] && return 0
    running "$APP_PID" || fail "Kromlo.exe ended early: $(cat "$E2E_TMP/app.log")"
    return 1
}

# start_kromlo: starts Kromlo.exe and waits for its main window; sets
# MAIN_WIN, WIN_X, WIN_Y (its client area on the screen).
start_kromlo() {
    wine "$EXE" >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
    MAIN_WIN=""
    # The first start of a program in a new prefix takes a few seconds.
    wait_until -t 30 "no main window with the caption \"Kromlo v1.03\"" main_window_shown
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
    press_keys Escape
    poll ended "$APP_PID" || fail "Kromlo.exe did not end after Esc"
    wait "$APP_PID" || fail "Kromlo.exe exited with an error: $(cat "$E2E_TMP/app.log")"
    APP_PID=""
}

# type_hex RRGGBB: S&ettings focuses the hex field and selects its text when the
# focus comes from elsewhere (Tab first); the typed color shows in the preview.
type_hex() {
    press_keys Tab alt+e
    xdotool type --delay 30 "$1"
    poll shows "$PREVIEW_X" "$PREVIEW_Y" "$1" || fail "the preview shows $SEEN after typing $1"
}

# save_to_slot N: saves the current color to slot N by the slot's menu item
# "&Save current to this slot".
save_to_slot() {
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
save_to_slot 2

show_pattern
pick 613 509
pick 1001 700
save_to_slot 5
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
slots_show "after the restart" FFFFFF 12A4C8 FFFFFF FFFFFF E9BC23 FFFFFF FFFFFF
shows "$PREVIEW_X" "$PREVIEW_Y" FFFFFF || fail "the preview is not white after the restart"
stop_kromlo

[ "$(reg_value Top)" = "REG_DWORD $(printf '0x%x' $((top + 40)))" ] || fail "Top is \"$(reg_value Top)\""
[ "$(reg_value Note)" = "REG_SZ not Kromlo's" ] || fail "Note is \"$(reg_value Note)\""
wine reg query "$KEY\\Sub" /v Top 2>/dev/null | tr -d '\r' | grep -q 'REG_DWORD *0x7$' ||
    fail "the subkey's value changed"
echo "e2e wine: ok"
