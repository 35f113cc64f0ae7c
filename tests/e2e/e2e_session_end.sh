#!/usr/bin/env bash
# The end of a session on a private X display: the signals a logout, `kill`,
# Ctrl+C or a closed terminal send close the program as its Close button does,
# so what the user parked in a slot is saved and the program ends with status
# 0, also while a modal window is open, and a second signal during the save
# does not cut it short. A session manager's logout saves as well.
# The $ in single quotes is part of the stored color texts.
# shellcheck disable=SC2016
# shellcheck source=../../tools/lib/e2e_x11.sh
source "$(dirname "$0")/../../tools/lib/e2e_x11.sh"
start_xvfb 1024x768
command -v flock >/dev/null || fail "flock not found"

# stored N: what the settings file holds for slot N's color.
stored() {
    grep "^\"Color$1\"=" "$(settings_file)" | tr -d '\r' | cut -d'"' -f4
}

# start_parked RRGGBB: a fresh start with no settings file that parks the
# color in slot 3. Job control gives the program a process group of its own,
# where Ctrl+C's signal is not ignored as it is for background commands.
start_parked() {
    rm -f "$(settings_file)"
    set -m
    start_app
    set +m
    park "$1" 3 s
}

# other_window_open: the program shows a window other than the main window
# (a modal window beside it, or the capture in its place).
other_window_open() {
    local shown
    shown=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null || true)
    [ -n "$shown" ] && [ "$shown" != "$MAIN_WIN" ]
}

# Each row: the signal, and the windows open when it comes: "-" for none, or
# the accelerator of the main window's button that opens one (the About box,
# the color dialog, the capture), and then of the About box's licence button.
while read -r signal opener inner; do
    start_parked 0A0B0C
    if [ "$opener" != - ]; then
        xdotool key "$opener"
        wait_until "$opener opened no window" other_window_open
    fi
    if [ -n "$inner" ]; then
        xdotool key "$inner"
        wait_until "$inner opened no window" visible_windows 3
    fi
    kill -"$signal" "$APP_PID"
    wait_app_exit
    [ "$(stored 3)" = '$000C0B0A' ] || fail "after SIG$signal with $opener open, slot 3 holds $(stored 3)"
    [ "$(stored 1)" = '$00FFFFFF' ] || fail "after SIG$signal with $opener open, slot 1 holds $(stored 1)"
done <<'ROWS'
TERM -
INT -
HUP -
TERM alt+h
TERM alt+h alt+l
TERM alt+d
HUP alt+d
TERM alt+s
ROWS

# A second signal while the save waits for the settings folder, which another
# program holds locked: the save goes on to the end, and the file is whole.
start_parked 123456
mkdir -p "$(dirname "$(settings_file)")"
flock "$(dirname "$(settings_file)")" sleep 1.5 &
locker=$!
sleep 0.2
kill -TERM "$APP_PID"
sleep 0.2
kill -TERM "$APP_PID"
sleep 0.2
running "$APP_PID" || fail "the second signal ended the program during the save"
[ -f "$(settings_file)" ] && fail "the save did not wait for the lock"
wait "$locker"
wait_app_exit
[ "$(stored 3)" = '$00563412' ] || fail "after two signals, slot 3 holds $(stored 3):
$(cat "$(settings_file)")"
[ "$(grep -c '^"' "$(settings_file)")" = 9 ] || fail "after two signals the file holds:
$(cat "$(settings_file)")"

# A program started with Ctrl+C's signal ignored, as a background job is,
# keeps it ignored.
rm -f "$(settings_file)"
start_app
kill -INT "$APP_PID"
sleep 0.5
app_state
[ "$APP_STATE" = running ] || fail "an ignored SIGINT ended the program: $APP_STATE"
[ -f "$(settings_file)" ] && fail "an ignored SIGINT saved the settings"
xdotool key Escape
wait_app_exit
# A logout through an X11 session manager: its request to save, which may be
# all a program hears before it is ended, saves the settings while the
# program runs on; the end that follows closes the program.
[ -n "${KROMLO_SESSION_MANAGER:-}" ] || fail "KROMLO_SESSION_MANAGER is not set"
rm -f "$(settings_file)"
coproc SM { "$KROMLO_SESSION_MANAGER" 2>"$E2E_TMP/sm.log"; }
# sm_says LINE: the session manager's next line is LINE.
sm_says() {
    local line=""
    read -r -t 10 -u "${SM[0]}" line || true
    [ "$line" = "$1" ] || fail "the session manager said '$line', not '$1': $(cat "$E2E_TMP/sm.log")"
}
read -r -t 10 -u "${SM[0]}" address || fail "the session manager did not start"
start_app SESSION_MANAGER="$address"
sm_says registered
park 0F0E0D 4 s
echo save >&"${SM[1]}"
sm_says saved
[ "$(stored 4)" = '$000D0E0F' ] || fail "the request to save left slot 4 as $(stored 4)"
app_state
[ "$APP_STATE" = running ] || fail "the request to save ended the program: $APP_STATE"
echo die >&"${SM[1]}"
sm_says closed
wait_app_exit
[ "$(stored 4)" = '$000D0E0F' ] || fail "after the end, slot 4 holds $(stored 4)"
echo "e2e session end: ok"
