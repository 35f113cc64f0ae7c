#!/usr/bin/env bash
# Runs bench_magnifier on a private Xvfb, on the X display as the program
# runs there, at 1920x1080 and at 3840x2160.
# Usage: bench/bench_magnifier.sh <build>/bench/bench_magnifier [benchmark options]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/xvfb.sh"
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
isolate_home "$TMP"

for size in 1920x1080 3840x2160; do
    start_private_xvfb "$TMP" "$size"
    echo "== screen $size"
    QT_QPA_PLATFORM=xcb "$BENCH" "$@"
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
done
