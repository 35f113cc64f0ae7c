#!/usr/bin/env bash
# The hex text reaches the real clipboard, readable by another program while
# Kromlo runs, exactly as typed; after the copy, Tab goes on to "Color
# &dialog"; a pasted line break stays out of the hex field; Shift+F10 opens
# the preview's menu; the color dialog leaves no file of Qt's own.
source "$(dirname "$0")/../../tools/lib/e2e_x11.sh"
command -v xclip >/dev/null || fail "xclip is missing (Debian package xclip)"
start_xvfb 1024x768
start_app

# wait_dialog: the color dialog's window, once it shows.
wait_dialog() {
    wait_until "the color dialog did not open" visible 'Select Color'
    sleep 0.3
}

xdotool key alt+e
xdotool type --delay 20 ab12cd
sleep 0.2
# The preview's menu: right-click it, first item.
xdotool mousemove $((WIN_X + 70)) $((WIN_Y + 60)) click 3
sleep 0.3
xdotool key Down Return
sleep 0.3
got=$(timeout 5 xclip -o -selection clipboard)
[ "$got" = ab12cd ] || fail "clipboard holds '$got', expected ab12cd"

# The copy leaves the focus on the preview, second in the tab order: Tab goes
# on to "Color &dialog", and Space presses it.
xdotool key Tab space
wait_dialog
running "$APP_PID" || fail "Tab and Space after the copy ended the program"
xdotool key Escape
sleep 0.3

# Another program's text with a line break at its end: the hex field takes
# the six digits as it writes them, upper case, and the preview follows.
printf '00ff00\n' | xclip -selection clipboard 2>/dev/null # it serves until the display ends
xdotool key alt+e ctrl+v
sleep 0.3
got=$(pixel $((WIN_X + 70)) $((WIN_Y + 70)))
[ "$got" = 00FF00 ] || fail "after pasting 00ff00 and a line break the preview shows $got"

# Shift+F10 opens the focused preview's menu, as the menu key does: copy
# again over another program's text. Shift+F10 then Esc closes only the menu.
xdotool mousemove $((WIN_X + 70)) $((WIN_Y + 60)) click 3
sleep 0.3
xdotool key Down Return # the copy leaves the focus on the preview
sleep 0.3
printf 'other' | xclip -selection clipboard 2>/dev/null
xdotool key shift+F10
sleep 0.3
xdotool key Down Return
sleep 0.3
got=$(timeout 5 xclip -o -selection clipboard)
[ "$got" = 00FF00 ] || fail "after Shift+F10 and the copy the clipboard holds '$got'"
xdotool key shift+F10
sleep 0.3
xdotool key Escape
sleep 0.3
running "$APP_PID" || fail "the Esc that closed the menu ended the program"

# Open the color dialog by its accelerator and cancel it, then close the program.
xdotool key alt+d
wait_dialog
xdotool key Escape
sleep 0.3
xdotool key Escape
wait_app_exit

# Nothing but the program's own settings may have been written.
extra=$(cd "$XDG_CONFIG_HOME" && find . -type f ! -path './Vellmark/Kromlo.reg' | sort)
[ -z "$extra" ] || fail "files written besides the settings: $extra"
echo "e2e clipboard: ok"
