#!/usr/bin/env bash
# Settings across two runs of the built program on a private X display: move
# the window, park two colors in slots with real keys, mouse and the slot
# menu, close with Esc; the settings file then holds them, and the next run
# opens at the same place showing the same slots.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
start_xvfb 1024x768

# check_slots WHEN: slots 2 and 5 show the parked colors, the others white.
check_slots() {
    local n want
    for n in 1 2 3 4 5 6 7; do
        case $n in
        2) want=12A4C8 ;;
        5) want=FE0102 ;;
        *) want=FFFFFF ;;
        esac
        # shellcheck disable=SC2046
        wait_until "slot $n shows $(pixel $(slot_center "$n")) $1, expected $want" \
            shows $(slot_center "$n") "$want"
    done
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
echo "e2e settings: ok"
