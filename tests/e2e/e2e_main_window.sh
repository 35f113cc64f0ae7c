#!/usr/bin/env bash
# The built program on a private X display: type a hex value with real keys,
# read the preview's pixel off the screen, close with Esc.
source "$(dirname "$0")/lib.sh"
start_xvfb 1024x768
start_app

# The preview starts white.
[ "$(pixel $((WIN_X + 70)) $((WIN_Y + 70)))" = FFFFFF ] || fail "preview not white at start"

xdotool key alt+e                 # S&ettings: focus the hex field, text selected
xdotool type --delay 20 12a4c8
sleep 0.3
got=$(pixel $((WIN_X + 70)) $((WIN_Y + 70)))
[ "$got" = 12A4C8 ] || fail "preview shows $got, expected 12A4C8"

xdotool key Escape                # the hex field does not take Esc: the window closes
wait_app_exit
[ -f "$(settings_file)" ] || fail "no settings written at close"
grep -q '"Color1"="\$00FFFFFF"' "$(settings_file)" || fail "slots not stored: $(cat "$(settings_file)")"
echo "e2e main window: ok"
