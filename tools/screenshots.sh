#!/usr/bin/env bash
# Makes the software centre's screenshots from the real program: the main
# window showing a color, and the capture over a desktop with its prompt;
# and the README's pictures of the main window alone, on the default light
# palette and on a dark one (adwaita-qt's dark style, as GNOME users set it;
# without that style the dark picture is left out with a warning).
# Run by the build (target kromlo_screenshots); usage: screenshots.sh PROGRAM
# OUTDIR FONTCONFIG_FILE. On a private Xvfb with a home of its own, in the
# fonts that the file names, so the pictures never depend on this machine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb.sh"

PROGRAM="$1"
OUT="$2"
export FONTCONFIG_FILE="$3"
for tool in Xvfb xdotool import convert display python3; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (tools/lib/common.sh lists the packages)" >&2; exit 1; }
done
WORK="$(mktemp -d)"
XVFB_PID=""
APP_PID=""
cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
die() {
    echo "screenshots: $*" >&2
    exit 1
}

isolate_home "$WORK"
start_private_xvfb "$WORK" 1024x768 || die "Xvfb did not start"
mkdir -p "$OUT"

# A desktop to pick from: muted diagonal bands of color, dark enough for the
# prompt's lime letters to stand out.
python3 "$(dirname "${BASH_SOURCE[0]}")/lib/pattern.py" write "$WORK/desktop.ppm" 1024 768 bands

# window_named NAME-REGEX: sets ID to the visible window of that name, if
# one shows; ends the script when the program has ended.
window_named() {
    ID=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$ID" ] && return 0
    running "$APP_PID" || die "the program ended early"
    return 1
}

# wait_window NAME-REGEX: sets ID to the visible window of that name.
wait_window() {
    poll -t 10 window_named "$1" || die "no window named $1"
}

"$PROGRAM" >"$WORK/app.log" 2>&1 &
APP_PID=$!
wait_window '^Kromlo v1\.03$'
MAIN=$ID
display -window root "$WORK/desktop.ppm" 2>/dev/null || true
# A color typed into the hex field, as a user shows one.
xdotool key alt+e
xdotool type --delay 20 3A7FC8
sleep 0.5
# The window on the desktop around it, 640 by 480 pixels.
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
left=$((X + WIDTH / 2 - 320))
top=$((Y + HEIGHT / 2 - 240))
left=$((left < 0 ? 0 : left > 384 ? 384 : left))
top=$((top < 0 ? 0 : top > 288 ? 288 : top))
import -window root -crop "640x480+$left+$top" +repage "$OUT/main-window.png"
# The README's pictures: the window alone, the focus moved on from the hex
# field so that no blinking caret shows.
xdotool key Tab
sleep 0.3
import -window "$MAIN" "$OUT/main-window-light.png"

# close_program: Esc closes the main window; the program must end cleanly.
close_program() {
    xdotool key Escape
    poll ended "$APP_PID" || die "the program did not close"
    wait "$APP_PID" || die "the program failed: $(cat "$WORK/app.log")"
    APP_PID=""
}

# The capture, its prompt over the frozen desktop.
xdotool key alt+s
wait_window '^CaptureForm$'
sleep 1
import -window root "$OUT/capture.png"
xdotool key Escape
wait_window '^Kromlo v1\.03$'
close_program

# The same window and color on a dark palette. Qt falls back to its own
# style without a word where the dark one is missing: a picture that is not
# mostly dark is none.
QT_STYLE_OVERRIDE=Adwaita-Dark "$PROGRAM" >"$WORK/app.log" 2>&1 &
APP_PID=$!
wait_window '^Kromlo v1\.03$'
MAIN=$ID
xdotool key alt+e
xdotool type --delay 20 3A7FC8
xdotool key Tab
sleep 0.5
import -window "$MAIN" "$OUT/main-window-dark.png"
close_program
brightness=$(convert "$OUT/main-window-dark.png" -colorspace Gray -format '%[fx:int(100*mean)]' info:)
if [ "$brightness" -ge 50 ]; then
    rm -f "$OUT/main-window-dark.png"
    echo "screenshots: no dark picture, the Adwaita-Dark style is missing (Debian: adwaita-qt6)" >&2
fi
echo "screenshots: $OUT/main-window.png $OUT/capture.png $OUT/main-window-light.png" \
    "$([ -f "$OUT/main-window-dark.png" ] && echo "$OUT/main-window-dark.png")"
