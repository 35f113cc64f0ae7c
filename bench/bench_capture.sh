#!/usr/bin/env bash
# Runs bench_capture on a private Xvfb at 1920x1080 and at 3840x2160.
# Usage: bench/bench_capture.sh <build>/bench/bench_capture [benchmark options]
set -euo pipefail
BENCH="$1"
shift
TMP=$(mktemp -d)
XVFB_PID=""
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$TMP"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$TMP/config" XDG_RUNTIME_DIR="$TMP/runtime" HOME="$TMP/home"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

for size in 1920x1080 3840x2160; do
    rm -f "$TMP/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$TMP/display" 2>"$TMP/xvfb.log" &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$TMP/display" ] && break
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$TMP/display")"
    echo "== screen $size"
    "$BENCH" "$@"
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
done
