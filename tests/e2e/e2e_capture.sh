#!/usr/bin/env bash
# The screen pick on a real X display: the root window shows a pattern whose
# every pixel names its own place, so the color that the main window shows
# after a pick tells exactly which pixel was picked. Real X input throughout:
# the accelerator opens the capture, presses of each button pick, Esc cancels,
# a double click picks once and reaches nothing else. The same again at a
# scale factor of 2, at odd device pixels. Last, the capture beneath a window
# that repaints late.
# shellcheck source=../../tools/lib/e2e_x11.sh
source "$(dirname "$0")/../../tools/lib/e2e_x11.sh"

# double_click_pick X Y: a capture ended by a double click at (X, Y) in the
# main window's own coordinates, where a control of the main window comes back.
# The first press picks; the rest of the double click reaches nothing, so the
# program runs on with the pick and no second capture opens.
double_click_pick() {
    local x=$((WIN_X + $1)) y=$((WIN_Y + $2))
    STEP="double click at $x,$y"
    open_capture
    xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
    preview_is "$(expected "$x" "$y")"
    sleep 0.6 # past the double-click interval
    running "$APP_PID" || fail "a double click at $x,$y ended the program"
    gone '^CaptureForm$' || fail "a double click at $x,$y opened a second capture"
    STEP="after the double click at $x,$y"
    preview_is "$(expected "$x" "$y")"
}

# lime_letter: a pixel of a lime letter of the prompt, at odd device
# coordinates, shows; sets LIME to it as "X Y".
lime_letter() {
    import -window root "$E2E_TMP/capture.png"
    LIME=$(convert "$E2E_TMP/capture.png" -crop 700x70+0+0 +repage -depth 8 txt:- |
        awk -F'[,:]' '!found && /#00FF00/ && $1 % 2 == 1 && $2 % 2 == 1 {print $1, $2; found = 1}')
    [ -n "$LIME" ]
}

# pick_on_prompt: a press on a lime letter of the prompt, at odd device
# coordinates, picks the pattern beneath it.
pick_on_prompt() {
    STEP="pick on the prompt"
    open_capture
    local x y
    wait_until -t 2 "no lime letter of the prompt on the screen" lime_letter
    read -r x y <<<"$LIME"
    STEP="pick on the prompt at $x,$y"
    xdotool mousemove "$x" "$y" click 1
    preview_is "$(expected "$x" "$y")"
}

start_xvfb 1024x768

# --- scale 1 ---------------------------------------------------------------
start_app
show_pattern
PREVIEW_X=$((WIN_X + 70))
PREVIEW_Y=$((WIN_Y + 70))

# The frozen picture does not show the main window: where it stood, the
# capture window shows the pattern.
STEP="the first capture"
open_capture
for at in "$PREVIEW_X $PREVIEW_Y" "$((WIN_X + 200)) $((WIN_Y + 300))"; do
    read -r x y <<<"$at"
    [ "$(pixel "$x" "$y")" = "$(expected "$x" "$y")" ] ||
        fail "the frozen picture shows $(pixel "$x" "$y") at $x,$y where the main window stood"
done
xdotool key Escape
STEP="Esc on the first capture"
preview_is FFFFFF

pick "$PREVIEW_X" "$PREVIEW_Y" 1 # where the main window stood
pick 0 0 3                       # top-left corner, right button
pick 1023 767 2                  # bottom-right corner, middle button
pick "$((WIN_X + 200))" "$((WIN_Y + 300))"
pick_on_prompt

# A double click where "&Close", "&Screencolor" and the first slot come back
# (the middle of each). A click after the double-click interval reaches the
# window.
double_click_pick 189 91
double_click_pick 189 19
double_click_pick 26 163
STEP="a click after the double-click interval"
xdotool mousemove "$((WIN_X + 189))" "$((WIN_Y + 19))" click 1
wait_until "no visible window named ^CaptureForm$" visible '^CaptureForm$'
xdotool key Escape
window_gone '^CaptureForm$'

# Other keys do nothing; Esc keeps the last pick.
STEP="Esc after other keys"
before=$(pixel "$PREVIEW_X" "$PREVIEW_Y")
open_capture
xdotool key a Return space
sleep 0.2
visible '^CaptureForm$' || fail "a key other than Esc ended the capture"
xdotool key Escape
preview_is "$before"

xdotool key Escape # closes the main window
wait_app_exit

# --- scale 2: every device pixel, odd ones too -----------------------------
# A saved place keeps the doubled window on the screen.
place_window_at 50 40
start_app QT_SCALE_FACTOR=2
show_pattern
PREVIEW_X=$((WIN_X + 140))
PREVIEW_Y=$((WIN_Y + 140))
[ "$(pixel "$PREVIEW_X" "$PREVIEW_Y")" = FFFFFF ] || fail "scale 2: the preview is not at $PREVIEW_X,$PREVIEW_Y"

pick 301 203
pick 1023 767 3
pick "$((PREVIEW_X + 1))" "$((PREVIEW_Y + 3))" 2 # where the main window stood
pick 0 1
pick_on_prompt

xdotool key Escape
wait_app_exit

# --- beneath a window that repaints late -----------------------------------
# Without a compositor the X server leaves the place of the hidden main window
# as it was until the window beneath repaints it, here 40 ms after it is asked
# to. The frozen picture must show that window's color where the main window
# stood, capture after capture.
[ -n "${KROMLO_LATE_PAINTER:-}" ] || fail "KROMLO_LATE_PAINTER names no helper program"
BENEATH=3A7F1C
PAINTER_PID=""

# start_painter DELAY_MS|never: the helper window over the whole screen, in
# place of the one before.
start_painter() {
    if [ -n "$PAINTER_PID" ]; then
        kill "$PAINTER_PID"
        wait "$PAINTER_PID" 2>/dev/null || true
    fi
    "$KROMLO_LATE_PAINTER" "$BENEATH" "$1" &
    PAINTER_PID=$!
    wait_until "the helper window did not appear" shows 5 5 "$BENEATH"
}

start_painter 40
start_app
PREVIEW_X=$((WIN_X + 70))
PREVIEW_Y=$((WIN_Y + 70))
# Points outside the preview (which takes the picked color): the window's
# face, "&Close", the red scroll bar, the third slot and the hex field.
for at in "200 300" "189 91" "120 219" "86 163" "70 296"; do
    read -r x y <<<"$at"
    pick "$((WIN_X + x))" "$((WIN_Y + y))" 1 "$BENEATH"
done
xdotool key Escape
wait_app_exit

# The same at a scale factor of 2, where the window covers twice as many
# device pixels each way; the saved place keeps it on the screen.
place_window_at 50 40
start_app QT_SCALE_FACTOR=2
PREVIEW_X=$((WIN_X + 140))
PREVIEW_Y=$((WIN_Y + 140))
for at in "400 600" "378 182" "172 592"; do
    read -r x y <<<"$at"
    pick "$((WIN_X + x))" "$((WIN_Y + y))" 1 "$BENEATH"
done
xdotool key Escape
wait_app_exit

# A window beneath that never repaints: the capture waits a bounded time only.
start_painter never
start_app
PREVIEW_X=$((WIN_X + 70))
PREVIEW_Y=$((WIN_Y + 70))
STEP="Esc over a window that never repaints"
open_capture
xdotool key Escape
preview_is FFFFFF
xdotool key Escape
wait_app_exit
kill "$PAINTER_PID"
wait "$PAINTER_PID" 2>/dev/null || true
echo "e2e capture: ok"
