#!/usr/bin/env bash
# Runs bench_capture_wayland in a headless Wayland session (tools/lib/wayland.sh):
# one output of 1920x1080, then with a second output beside it of 1920x1080
# device pixels at scale 2.
# Usage: bench/bench_capture_wayland.sh <build>/bench/bench_capture_wayland \
#            <build>/tests/kromlo_virtual_pointer
set -euo pipefail
# shellcheck source=../tools/lib/wayland.sh
source "${KROMLO_LIB:-$(dirname "$0")/../tools/lib}/wayland.sh"

# sway refuses root: the rest runs as an unprivileged user.
if [ -z "${KROMLO_WAYLAND_DIR:-}" ]; then
    KROMLO_VIRTUAL_POINTER="$2" as_session_user "$(mktemp -d /tmp/kromlo-bench-wayland.XXXXXX)" \
        "$0" "$1"
    exit $?
fi

trap stop_wayland_session EXIT
start_wayland_session "$KROMLO_WAYLAND_DIR/session" 1920x1080
echo "== one output, 1920x1080"
"$1"
swaymsg -q create_output
swaymsg -q output HEADLESS-2 resolution 1920x1080 position 1920 0 scale 2
sleep 0.5
echo "== two outputs, 1920x1080 at scale 1 and 1920x1080 device pixels at scale 2"
"$1"
