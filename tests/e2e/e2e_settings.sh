#!/usr/bin/env bash
# Settings across two runs of the built program on a private X display: move
# the window, park two colors in slots with real keys, mouse and the slot
# menu, close with Esc; the settings file then holds them, and the next run
# opens at the same place showing the same slots.
# shellcheck source=../../tools/lib/e2e_x11.sh
source "$(dirname "$0")/../../tools/lib/e2e_x11.sh"
start_xvfb 1024x768

# check_slots WHEN: slots 2 and 5 show the parked colors, the others white.
check_slots() {
    slots_show "$1" FFFFFF 12A4C8 FFFFFF FFFFFF FE0102 FFFFFF FFFFFF
}

start_app
[ "$WIN_X,$WIN_Y" = "456,214" ] || fail "first run opens at $WIN_X,$WIN_Y, not 456,214"
xdotool windowmove "$MAIN_WIN" 301 177
wait_until "the window did not move to 301,177" window_at 301 177
WIN_X=301
WIN_Y=177

park 12A4C8 2 s           # the menu's "&Save current to this slot" by its accelerator
park FE0102 5 Down Return # the same item, first in the menu, by the arrow keys
check_slots "before the close"

xdotool key Escape # the hex field has the focus and leaves Esc to the window
wait_app_exit

file=$(settings_file)
[ -f "$file" ] || fail "no settings file after the close"
# shellcheck disable=SC2016 # the $ is part of the stored color texts
expected='"Top"=dword:000000b1
"Left"=dword:0000012d
"Color1"="$00FFFFFF"
"Color2"="$00C8A412"
"Color3"="$00FFFFFF"
"Color4"="$00FFFFFF"
"Color5"="$000201FE"
"Color6"="$00FFFFFF"
"Color7"="$00FFFFFF"'
got=$(grep '^"' "$file" | tr -d '\r')
[ "$got" = "$expected" ] || fail "settings file holds:
$(cat "$file")"

# The second run: same place, same slots, and the preview white again.
start_app
[ "$WIN_X,$WIN_Y" = "301,177" ] || fail "second run opens at $WIN_X,$WIN_Y, not 301,177"
check_slots "after the restart"
wait_until "preview not white after the restart" shows $((WIN_X + 70)) $((WIN_Y + 70)) FFFFFF

xdotool key Escape
wait_app_exit

# Two instances open at once on one settings file, started before either
# saves: a close keeps what the other saved in the slots this one left alone;
# where both changed a slot, the last close wins.

# start_instance NAME: starts an instance and keeps its process and window
# under NAME.
start_instance() {
    start_app
    eval "${1}_PID=$APP_PID ${1}_WIN=$MAIN_WIN"
}

# use NAME: the instance that the helpers drive from now on, with the focus.
use() {
    eval "APP_PID=\$${1}_PID MAIN_WIN=\$${1}_WIN"
    eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
    WIN_X=$X
    WIN_Y=$Y
    xdotool windowfocus --sync "$MAIN_WIN"
}

# stored_slots: the file's seven slot colors in one line.
stored_slots() {
    grep '^"Color' "$(settings_file)" | tr -d '\r' | cut -d'"' -f4 | paste -sd' '
}

# Each row: the slot and color that A parks, the same for B, which closes
# first, and the seven slots stored once both have closed.
while read -r slot_a color_a slot_b color_b first want; do
    rm -f "$(settings_file)"
    start_instance A
    # The second window opens on top of the first: move the first aside.
    xdotool windowmove "$A_WIN" 100 100
    start_instance B
    use A
    park "$color_a" "$slot_a" s
    use B
    park "$color_b" "$slot_b" s
    for name in "$first" $([ "$first" = A ] && echo B || echo A); do
        use "$name"
        xdotool key Escape
        wait_app_exit
    done
    [ "$(stored_slots)" = "$want" ] || fail "A parks $color_a in slot $slot_a, B $color_b in slot $slot_b, $first closes first: the file holds $(stored_slots), expected $want"
done <<'ROWS'
1 FF0000 2 0000FF A $000000FF $00FF0000 $00FFFFFF $00FFFFFF $00FFFFFF $00FFFFFF $00FFFFFF
1 FF0000 2 0000FF B $000000FF $00FF0000 $00FFFFFF $00FFFFFF $00FFFFFF $00FFFFFF $00FFFFFF
1 FF0000 1 00FF00 A $0000FF00 $00FFFFFF $00FFFFFF $00FFFFFF $00FFFFFF $00FFFFFF $00FFFFFF
1 FF0000 1 00FF00 B $000000FF $00FFFFFF $00FFFFFF $00FFFFFF $00FFFFFF $00FFFFFF $00FFFFFF
ROWS
echo "e2e settings: ok"
