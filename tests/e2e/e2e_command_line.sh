#!/usr/bin/env bash
# The screen pick of the command line on a real X display: kromlo --pick
# freezes the screen without showing its main window, prints the color of the
# pixel pressed in the chosen form and exits 0; Esc prints nothing and exits 1.
# The root window shows a pattern whose every pixel names its own place, so
# the printed color tells exactly which pixel was picked; at a scale factor of
# 2 too, at odd device pixels. No run writes a file under the config folder.
# shellcheck source=../../tools/lib/e2e_x11.sh
source "$(dirname "$0")/../../tools/lib/e2e_x11.sh"

HOLDER_PID=""
trap '[ -n "$HOLDER_PID" ] && kill "$HOLDER_PID" 2>/dev/null; cleanup' EXIT

# lower TEXT: the text in lower case.
lower() { tr A-F a-f <<<"$1"; }

# start_pick [env...] -- [args...]: starts the pick and waits for its capture
# window to cover the screen.
start_pick() {
    local envs=()
    while [ "$1" != -- ]; do
        envs+=("$1")
        shift
    done
    shift
    env "${envs[@]}" "$KROMLO_BIN" --pick "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/app.log" &
    APP_PID=$!
    await_window "kromlo --pick $*: no capture window" '^CaptureForm$'
    if xdotool search --onlyvisible --name '^Kromlo' >/dev/null 2>&1; then
        fail "kromlo --pick $* shows the main window"
    fi
    sleep 0.1 # the frozen screen shows from the start; the prompt may follow
}

# pick_prints X Y TEXT [env...] -- [args...]: a press at device pixel (X, Y)
# prints TEXT and a line break, and nothing on standard error.
pick_prints() {
    local x="$1" y="$2" text="$3"
    shift 3
    start_pick "$@"
    xdotool mousemove "$x" "$y" click 1
    wait_app_exit 0
    [ "$(cat "$E2E_TMP/out")" = "$text" ] ||
        fail "a pick at $x,$y ($*) printed '$(cat "$E2E_TMP/out")', expected '$text'"
    [ "$(tail -c1 "$E2E_TMP/out" | od -An -c | tr -d ' ')" = '\n' ] || fail "no line break after the color"
    [ ! -s "$E2E_TMP/app.log" ] || fail "a pick at $x,$y wrote to standard error: $(cat "$E2E_TMP/app.log")"
}

no_settings_written() {
    local files
    files=$(find "$XDG_CONFIG_HOME" -type f)
    [ -z "$files" ] || fail "$1 wrote files: $files"
}

start_xvfb 1024x768
# The root window keeps the pattern only while some client is connected; the
# pick's own connection ends with each run.
xclip -quiet -selection secondary -i <<<hold >/dev/null 2>&1 &
HOLDER_PID=$!
show_pattern

# Each form, the default one, and the corners and odd pixels of the screen.
pick_prints 301 203 "#$(lower "$(expected 301 203)")" -- --format html
pick_prints 0 0 "$(expected 0 0)" -- --format hex
pick_prints 1023 767 "rgb(255, 255, 35)" -- --format rgb
pick_prints 700 5 "#$(lower "$(expected 700 5)")" --
# Any button picks, as in the window's capture.
start_pick -- --format=hex
xdotool mousemove 17 29 click 3
wait_app_exit 0
[ "$(cat "$E2E_TMP/out")" = "$(expected 17 29)" ] || fail "the right button printed '$(cat "$E2E_TMP/out")'"

# Esc prints nothing and exits 1; keys other than those that aim and pick
# (the arrows, Enter, Space, Z) do nothing.
start_pick -- --format rgb
xdotool key a x Tab
sleep 0.2
running "$APP_PID" || fail "a key other than Esc ended the pick"
xdotool key Escape
wait_app_exit 1
[ ! -s "$E2E_TMP/out" ] || fail "Esc printed '$(cat "$E2E_TMP/out")'"
no_settings_written "kromlo --pick"

# Every device pixel at a scale factor of 2, odd ones too.
pick_prints 301 203 "$(expected 301 203)" QT_SCALE_FACTOR=2 -- --format hex
pick_prints 1023 767 "#$(lower "$(expected 1023 767)")" QT_SCALE_FACTOR=2 --
no_settings_written "kromlo --pick at scale 2"
echo "e2e command line: ok"
