#!/usr/bin/env bash
# Runs the cross-built Windows programs under Wine: the registry test program,
# then Kromlo.exe end to end with real X input (e2e_wine.sh). All of it on a
# private Xvfb, in a Wine prefix (Wine's C: drive and registry) of its own in
# a temporary folder that is removed afterwards. Prints each part's time, and
# writes it into TIMES_FILE too, for the test command's list of times.
#   wine_tests.sh TST_REGISTRY_WIN_EXE KROMLO_EXE TIMES_FILE
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
times="$3"
: >"$times"
# shellcheck source=../../tools/lib/xvfb.sh
source "$here/../../tools/lib/xvfb.sh"

for tool in wine wineserver Xvfb xdotool import python3; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool not found" >&2; exit 1; }
done

tmp="$(mktemp -d "${TMPDIR:-/tmp}/kromlo-wine.XXXXXX")"
XVFB_PID=""
cleanup() {
    # Ends the Wine processes of this prefix only.
    wineserver -k 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

export HOME="$tmp/home" WINEPREFIX="$tmp/prefix" WINEARCH=win64 WINEDEBUG=-all
# Nothing here needs .NET or the HTML engine, whose installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The Linux tests' settings would reach the Windows programs' environment:
# Qt there would look for a platform plugin named xcb.
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS WAYLAND_DISPLAY
# The fonts: Wine's own (fonts-wine: MS Sans Serif, Tahoma, ...) and, of the
# machine's, only those of the Linux tests, so that nothing depends on what
# this machine happens to have.
export FONTCONFIG_FILE="$here/../fonts/narrow.conf"
mkdir -p "$HOME"
start_private_xvfb "$tmp" 1024x768

# part NAME COMMAND...: runs one part and prints how long it took.
part() {
    local name="$1" start=${EPOCHREALTIME/./} ms
    shift
    if ! "$@"; then
        echo "FAIL: $name" >&2
        return 1
    fi
    ms=$(((${EPOCHREALTIME/./} - start) / 1000))
    printf '%6d s  Wine: %s\n' $(((ms + 500) / 1000)) "$name" | tee -a "$times"
}

# A new prefix; its log only when that fails (64-bit Wine alone says that it
# cannot start 32-bit helpers, which nothing here needs).
new_prefix() {
    wine wineboot -i >"$tmp/wineboot.log" 2>&1 || { cat "$tmp/wineboot.log" >&2; return 1; }
}

part "new Wine prefix (wineboot -i)" new_prefix
# QtTest's report on standard output does not reach the terminal from a Windows
# console program under Wine; the report goes into a file, shown afterwards.
registry_test() {
    local rc=0
    wine "$1" -o "$(winepath -w "$tmp/registry.txt"),txt" || rc=$?
    cat "$tmp/registry.txt" 2>/dev/null || echo "FAIL: tst_registry_win wrote no report" >&2
    [ "$rc" -eq 0 ] && grep -q '^Totals: [0-9]* passed, 0 failed' "$tmp/registry.txt"
}
part "registry backend (tst_registry_win)" registry_test "$1"
part "Kromlo.exe end to end" bash "$here/e2e_wine.sh" "$2"
