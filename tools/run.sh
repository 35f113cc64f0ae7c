#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts Kromlo. Without a
# display it runs on a private Xvfb, saves a screenshot, closes the program
# cleanly and prints where the screenshot is.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

ensure_packages "${KROMLO_BUILD_PACKAGES[@]}" "${KROMLO_RUN_PACKAGES[@]}"
build_tree "$KROMLO_ROOT/build-release" Release -DKROMLO_BUILD_TESTS=OFF
bin="$KROMLO_ROOT/build-release/src/kromlo"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$bin"
fi

ensure_packages xvfb xauth xdotool imagemagick
shot="${KROMLO_SCREENSHOT:-$KROMLO_ROOT/build-release/kromlo-screenshot.png}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="${XDG_CONFIG_HOME:-$HOME/.config}"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c '
    set -e
    source "$3"
    "$1" & pid=$!
    shown() { xdotool search --name "^Kromlo v1.03$" >/dev/null 2>&1; }
    poll -t 10 shown || { echo "The main window did not appear" >&2; kill $pid; exit 1; }
    sleep 0.5
    import -window root "$2"
    xdotool key Escape # typed, as a user would: focus is on the window
    poll ended $pid || { echo "Kromlo did not close" >&2; kill $pid; exit 1; }
    wait $pid
' _ "$bin" "$shot" "$KROMLO_ROOT/tools/lib/poll.sh"
echo "Screenshot: $shot"
