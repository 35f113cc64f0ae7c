# A private X display and a home that touches nothing real, for the
# end-to-end tests and the benchmarks. Source it.
# shellcheck source=poll.sh
source "$(dirname "${BASH_SOURCE[0]}")/poll.sh"

# isolate_home DIR: HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR below DIR, and
# Qt on X11 whatever session this runs in.
isolate_home() {
    export HOME="$1/home" XDG_CONFIG_HOME="$1/config" XDG_RUNTIME_DIR="$1/runtime"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
}

# start_private_xvfb DIR WIDTHxHEIGHT: an Xvfb on a free display number (its
# log in DIR); exports DISPLAY and sets XVFB_PID. Fails when it does not start.
start_private_xvfb() {
    local fdfile="$1/display"
    rm -f "$fdfile"
    Xvfb -displayfd 3 -screen 0 "${2}x24" -nolisten tcp -noreset 3>"$fdfile" 2>"$1/xvfb.log" &
    XVFB_PID=$!
    poll test -s "$fdfile" || { echo "Xvfb did not start: $(cat "$1/xvfb.log")" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$fdfile")"
}
