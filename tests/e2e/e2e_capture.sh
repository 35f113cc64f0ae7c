#!/usr/bin/env bash
# The screen pick on a real X display: the root window shows a pattern whose
# every pixel names its own place, so the color that the main window shows
# after a pick tells exactly which pixel was picked. Real X input throughout:
# the accelerator opens the capture, presses of each button pick, Esc cancels,
# a double click picks once and reaches nothing else. The same again at a
# scale factor of 2, at odd device pixels. Last, the capture beneath a window
# that repaints late.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

# wait_for NAME-REGEX: the id of the visible window of that name.
wait_for() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.05
    done
    fail "no visible window named $1"
}

wait_gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.05
    done
    app_state
    fail "${STEP:-}: window $1 did not go away (program $APP_STATE; visible windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ',' || true))"
}

# open_capture: the accelerator of "&Screencolor"; the main window goes away
# and the capture window covers the screen.
open_capture() {
    xdotool key alt+s
    CAPTURE_WIN=$(wait_for '^CaptureForm$')
    wait_gone '^Kromlo v1\.03$'
    eval "$(xdotool getwindowgeometry --shell "$CAPTURE_WIN")"
    [ "$X,$Y,$WIDTH,$HEIGHT" = "0,0,$SCREEN_W,$SCREEN_H" ] ||
        fail "capture window at $X,$Y size ${WIDTH}x$HEIGHT, not over the screen"
    sleep 0.1 # the frozen screen shows from the start; the prompt may follow
}

# preview_is RRGGBB WHAT: the main window is back and its preview shows it.
preview_is() {
    wait_gone '^CaptureForm$'
    wait_for '^Kromlo v1\.03$' >/dev/null
    local got=""
    for _ in $(seq 40); do
        got=$(pixel "$PREVIEW_X" "$PREVIEW_Y")
        [ "$got" = "$1" ] && return 0
        sleep 0.05
    done
    fail "$2: the preview shows $got, expected $1"
}

# pick X Y [BUTTON [RRGGBB]]: one whole capture with a press at device pixel
# (X, Y); the preview then shows RRGGBB, the pattern there by default.
pick() {
    STEP="pick at $1,$2 with button ${3:-1}"
    open_capture
    xdotool mousemove "$1" "$2" click "${3:-1}"
    preview_is "${4:-$(expected "$1" "$2")}" "pick at $1,$2 with button ${3:-1}"
}

# double_click_pick X Y: a capture ended by a double click at (X, Y) in the
# main window's own coordinates, where a control of the main window comes back.
# The first press picks; the rest of the double click reaches nothing, so the
# program runs on with the pick and no second capture opens.
double_click_pick() {
    local x=$((WIN_X + $1)) y=$((WIN_Y + $2))
    STEP="double click at $x,$y"
    open_capture
    xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
    preview_is "$(expected "$x" "$y")" "double click at $x,$y"
    sleep 0.6 # past the double-click interval
    kill -0 "$APP_PID" 2>/dev/null || fail "a double click at $x,$y ended the program"
    if xdotool search --onlyvisible --name '^CaptureForm$' >/dev/null 2>&1; then
        fail "a double click at $x,$y opened a second capture"
    fi
    preview_is "$(expected "$x" "$y")" "after the double click at $x,$y"
}

# pick_on_prompt: a press on a lime letter of the prompt, at odd device
# coordinates, picks the pattern beneath it.
pick_on_prompt() {
    STEP="pick on the prompt"
    open_capture
    local at="" x y
    for _ in $(seq 20); do
        import -window root "$E2E_TMP/capture.png"
        at=$(convert "$E2E_TMP/capture.png" -crop 700x70+0+0 +repage -depth 8 txt:- |
            awk -F'[,:]' '!found && /#00FF00/ && $1 % 2 == 1 && $2 % 2 == 1 {print $1, $2; found = 1}')
        [ -n "$at" ] && break
        sleep 0.1
    done
    [ -n "$at" ] || fail "no lime letter of the prompt on the screen"
    read -r x y <<<"$at"
    xdotool mousemove "$x" "$y" click 1
    preview_is "$(expected "$x" "$y")" "pick on the prompt at $x,$y"
}

start_xvfb 1024x768
SCREEN_W=1024
SCREEN_H=768

# --- scale 1 ---------------------------------------------------------------
start_app
show_pattern
PREVIEW_X=$((WIN_X + 70))
PREVIEW_Y=$((WIN_Y + 70))

# The frozen picture does not show the main window: where it stood, the
# capture window shows the pattern.
open_capture
for at in "$PREVIEW_X $PREVIEW_Y" "$((WIN_X + 200)) $((WIN_Y + 300))"; do
    read -r x y <<<"$at"
    [ "$(pixel "$x" "$y")" = "$(expected "$x" "$y")" ] ||
        fail "the frozen picture shows $(pixel "$x" "$y") at $x,$y where the main window stood"
done
xdotool key Escape
preview_is FFFFFF "Esc on the first capture"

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
xdotool mousemove "$((WIN_X + 189))" "$((WIN_Y + 19))" click 1
wait_for '^CaptureForm$' >/dev/null
xdotool key Escape
wait_gone '^CaptureForm$'

# Other keys do nothing; Esc keeps the last pick.
before=$(pixel "$PREVIEW_X" "$PREVIEW_Y")
open_capture
xdotool key a Return space
sleep 0.2
xdotool search --onlyvisible --name '^CaptureForm$' >/dev/null || fail "a key other than Esc ended the capture"
xdotool key Escape
preview_is "$before" "Esc after other keys"

xdotool key Escape # closes the main window
wait_app_exit

# --- scale 2: every device pixel, odd ones too -----------------------------
# A saved place keeps the doubled window on the screen.
mkdir -p "$XDG_CONFIG_HOME/Vellmark"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo]\r\n"Top"=dword:00000028\r\n"Left"=dword:00000032\r\n' \
    >"$(settings_file)"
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
    for _ in $(seq 100); do
        [ "$(pixel 5 5)" = "$BENEATH" ] && return 0
        sleep 0.05
    done
    fail "the helper window did not appear"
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
mkdir -p "$XDG_CONFIG_HOME/Vellmark"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo]\r\n"Top"=dword:00000028\r\n"Left"=dword:00000032\r\n' \
    >"$(settings_file)"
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
open_capture
xdotool key Escape
preview_is FFFFFF "Esc over a window that never repaints"
xdotool key Escape
wait_app_exit
kill "$PAINTER_PID"
wait "$PAINTER_PID" 2>/dev/null || true
echo "e2e capture: ok"
