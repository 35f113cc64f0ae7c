#!/usr/bin/env bash
# Runs bench_capture on a private Xvfb at 1920x1080 and at 3840x2160; the same
# for another benchmark of the X display (QT_QPA_PLATFORM=xcb for
# bench_magnifier, which runs offscreen otherwise).
# Usage: bench/bench_capture.sh <build>/bench/bench_capture [benchmark options]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/lib/xvfb.sh"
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
    "$BENCH" "$@"
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
done
