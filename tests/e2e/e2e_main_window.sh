#!/usr/bin/env bash
# The built program on a private X display: real wheel turns and keys, the
# preview's pixel and the decimal field's digits read off the screen, close
# with Esc.
source "$(dirname "$0")/../../tools/lib/e2e_x11.sh"
start_xvfb 1024x768
start_app

preview() { pixel $((WIN_X + 70)) $((WIN_Y + 70)); }
# The red decimal field, in the window's layout (left 55, top 271, 20 by 13).
red_field_ink() { dark_pixels $((WIN_X + 55)) $((WIN_Y + 271)) 20 13; }

# The preview starts white.
[ "$(preview)" = FFFFFF ] || fail "preview not white at start"

# Two wheel notches over the red bar while "&Close" has the focus move the
# bar and the color with it (the bar takes the focus, as a click gives it).
xdotool mousemove $((WIN_X + 122)) $((WIN_Y + 219))
sleep 0.2
xdotool click 4 click 4
sleep 0.3
got=$(preview)
[ "$got" = F9FFFF ] || fail "after two wheel notches over R the preview shows $got, expected F9FFFF"

# Enter in the red field, then Tab: red becomes 0 and the field still draws
# its digits, also after the next entry.
xdotool key alt+e Tab Tab Tab Tab # S&ettings: hex field; then R, G, B bars; R field
xdotool key Return Tab
sleep 0.3
got=$(preview)
[ "$got" = 00FFFF ] || fail "after Enter and Tab in R the preview shows $got, expected 00FFFF"
[ "$(red_field_ink)" -gt 5 ] || fail "the red field draws nothing after Enter"
xdotool key shift+Tab
xdotool type --delay 20 7
sleep 0.3
got=$(preview)
[ "$got" = 07FFFF ] || fail "after typing 7 in R the preview shows $got, expected 07FFFF"
[ "$(red_field_ink)" -gt 2 ] || fail "the red field draws nothing after typing 7"

xdotool key alt+e                 # S&ettings: focus the hex field, text selected
xdotool type --delay 20 12a4c8
sleep 0.3
got=$(preview)
[ "$got" = 12A4C8 ] || fail "preview shows $got, expected 12A4C8"

xdotool key Escape                # the hex field does not take Esc: the window closes
wait_app_exit
[ -f "$(settings_file)" ] || fail "no settings written at close"
grep -q '"Color1"="\$00FFFFFF"' "$(settings_file)" || fail "slots not stored: $(cat "$(settings_file)")"
echo "e2e main window: ok"
