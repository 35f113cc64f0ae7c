# The words every end-to-end test is written in, whatever the display. Source
# it through the display's own file (e2e_x11.sh, e2e_wayland.sh), which
# supplies the words that depend on the display:
#   pixel X Y          the screen's color there as RRGGBB
#   open_capture       the main window's "&Screencolor": the capture windows show
#   press_at X Y B     a press and release of mouse button B at (X, Y)
#   capture_gone       waits until the capture windows are gone and the main
#                      window is back
# and, where the tests wait for windows by title (wait_windows below),
#   count_windows TITLE  how many windows of the program with that title show
# and, where a failure leaves more to look at,
#   on_fail            keeps it (a picture of the screen, the logs)
# and sets KROMLO_BIN (the program), E2E_TMP (the test's own folder, with
# app.log: what the program started last wrote) and APP_PID.
# shellcheck source=poll.sh
source "$(dirname "${BASH_SOURCE[0]}")/poll.sh"

# fail MESSAGE: ends the test, naming the step it was at (STEP) where set.
fail() {
    echo "FAIL: ${STEP:+$STEP: }$*" >&2
    if declare -F on_fail >/dev/null; then on_fail || true; fi
    exit 1
}

# wait_until [-t SECONDS] WHAT COMMAND...: polls COMMAND for up to SECONDS (5
# unless given); fails naming WHAT.
wait_until() {
    local limit=()
    if [ "$1" = -t ]; then
        limit=(-t "$2")
        shift 2
    fi
    local what=$1
    shift
    poll "${limit[@]}" "$@" || fail "$what"
}

# window_count TITLE COUNT: COUNT windows of that title show (SEEN: how many
# do); ends the test when the program has ended.
window_count() {
    SEEN=$(count_windows "$1")
    [ "$SEEN" = "$2" ] && return 0
    running "$APP_PID" || fail "the program ended: $(tail -n5 "$E2E_TMP/app.log")"
    return 1
}

# wait_windows TITLE COUNT: until COUNT windows of that title show.
wait_windows() {
    poll -t 10 window_count "$1" "$2" || fail "$SEEN windows named '$1' show, expected $2"
}

# expected X Y: the coordinate pattern's color at device pixel (X, Y) as
# RRGGBB (tools/lib/pattern.py draws it). Red is x's low byte, green y's low
# byte, blue the high nibbles of x (low) and y.
expected() {
    printf '%02X%02X%02X' $(($1 & 255)) $(($2 & 255)) $((($1 >> 8) | (($2 >> 8) << 4)))
}

# pattern ARGS...: tools/lib/pattern.py, which draws the backgrounds.
pattern() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/pattern.py" "$@"
}

# shows X Y RRGGBB: the screen shows that color there; SEEN is what it shows.
shows() {
    SEEN=$(pixel "$1" "$2")
    [ "$SEEN" = "$3" ]
}

# preview_shows RRGGBB: the main window's preview shows RRGGBB (SEEN: what it
# shows), read off the screen at PREVIEW_X, PREVIEW_Y; a test may read it
# elsewhere (e2e_gnome.sh: its accessible description).
preview_shows() {
    shows "$PREVIEW_X" "$PREVIEW_Y" "$1"
}

# preview_is RRGGBB: the capture windows are gone, the main window is back
# and its preview shows RRGGBB within PREVIEW_SECONDS (2 unless set).
preview_is() {
    capture_gone
    poll -t "${PREVIEW_SECONDS:-2}" preview_shows "$1" || fail "the preview shows $SEEN, expected $1"
}

# pick X Y [BUTTON [RRGGBB]]: one whole capture with a press of BUTTON (1
# unless given) at (X, Y); the preview then shows RRGGBB, by default the
# coordinate pattern at device pixel (X, Y).
pick() {
    STEP="pick at $1,$2 with button ${3:-1}"
    open_capture
    press_at "$1" "$2" "${3:-1}"
    preview_is "${4:-$(expected "$1" "$2")}"
}

# app_state: sets APP_STATE to "running", or to how the program ended (its
# status, or the signal that ended it), for failure messages. Not in a
# subshell: only this shell can wait for the program.
app_state() {
    APP_STATE=running
    running "$APP_PID" && return
    local rc=0
    wait "$APP_PID" 2>/dev/null || rc=$?
    if [ "$rc" -gt 128 ]; then
        APP_STATE="ended by signal $((rc - 128)) ($(kill -l $((rc - 128)) 2>/dev/null || true))"
    else
        APP_STATE="ended with status $rc"
    fi
}

# wait_app_exit [STATUS]: the program must end by itself within a few
# seconds, with STATUS (0 unless given).
wait_app_exit() {
    poll -t 5 ended "$APP_PID" || fail "the program did not end"
    local rc=0
    wait "$APP_PID" || rc=$?
    APP_PID=""
    [ "$rc" = "${1:-0}" ] ||
        fail "the program exited with status $rc, expected ${1:-0}: $(cat "$E2E_TMP/app.log")"
}

# settings_file: the program's settings file.
settings_file() {
    echo "$XDG_CONFIG_HOME/Vellmark/Kromlo.reg"
}

# place_window_at LEFT TOP: a settings file that puts the main window there.
place_window_at() {
    mkdir -p "$XDG_CONFIG_HOME/Vellmark"
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo]\r\n"Top"=dword:%08x\r\n"Left"=dword:%08x\r\n' \
        "$2" "$1" >"$(settings_file)"
}
