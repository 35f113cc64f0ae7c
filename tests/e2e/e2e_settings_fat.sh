#!/usr/bin/env bash
# Settings on a FAT file system, which has neither hard links nor file modes,
# mounted through FUSE (fusefat: `link` fails with EPERM, `fchmod` with
# ENOSYS). A damaged settings file there is kept aside and replaced at the
# first close, and every later close saves and ends the program. Where this
# machine cannot mount one (no /dev/fuse), the test says so and is skipped:
# the registry unit test plays the same calls failing (tst_registry,
# fileSystemWithoutLinksOrModes).
# shellcheck source=../../tools/lib/e2e_x11.sh
source "$(dirname "$0")/../../tools/lib/e2e_x11.sh"

SKIP=77 # ctest's SKIP_RETURN_CODE for the end-to-end tests
skip() {
    echo "SKIPPED: no real FAT file system here: $*; the registry unit test's stand-in for the file system calls covers this"
    exit "$SKIP"
}

if [ ! -c /dev/fuse ] || [ ! -r /dev/fuse ] || [ ! -w /dev/fuse ]; then
    skip "/dev/fuse is missing"
fi
command -v fusefat >/dev/null || fail "fusefat is missing (tools/lib/common.sh installs it)"
command -v mkfs.fat >/dev/null || fail "mkfs.fat is missing (tools/lib/common.sh installs dosfstools)"

MNT="$E2E_TMP/fat"
mkdir -p "$MNT"
mkfs.fat -C "$E2E_TMP/fat.img" 4096 >/dev/null || fail "mkfs.fat failed"
fusefat -o rw+ "$E2E_TMP/fat.img" "$MNT" >"$E2E_TMP/fusefat.log" 2>&1 ||
    skip "fusefat cannot mount here: $(cat "$E2E_TMP/fusefat.log")"
# The mount goes before the folder holding it is removed.
trap 'fusermount -u "$MNT" 2>/dev/null || true; cleanup' EXIT
grep -q " $MNT fuse" /proc/mounts || fail "the FAT file system is not mounted"
echo "real FAT file system through FUSE at $MNT"

export XDG_CONFIG_HOME="$MNT/config"
folder="$XDG_CONFIG_HOME/Vellmark"
mkdir -p "$folder"
damaged="no settings file here"
printf '%s' "$damaged" >"$folder/Kromlo.reg"
# What this test relies on: the file system has no hard links.
ln "$folder/Kromlo.reg" "$folder/probe" 2>/dev/null && fail "this FAT file system has hard links"

start_xvfb 1024x768

# close_at X Y: moves the main window there, closes it with Esc; the program
# must end by itself (a failed save would keep it open behind an error box),
# and the settings file must then hold the place.
close_at() {
    xdotool windowmove "$MAIN_WIN" "$1" "$2"
    wait_until "the window did not move to $1,$2" window_at "$1" "$2"
    xdotool key Escape
    wait_app_exit
    local want got
    want=$(printf '"Top"=dword:%08x\n"Left"=dword:%08x' "$2" "$1")
    got=$(grep -E '^"(Top|Left)"' "$folder/Kromlo.reg" | tr -d '\r')
    [ "$got" = "$want" ] || fail "after the close at $1,$2 the settings file holds:
$(cat "$folder/Kromlo.reg")"
}

start_app
close_at 301 177
[ "$(cat "$folder/Kromlo.reg.unreadable")" = "$damaged" ] ||
    fail "the damaged file was not kept aside: $(ls -la "$folder")"

previous="301,177"
for place in "205 133" "402 251"; do
    start_app
    [ "$WIN_X,$WIN_Y" = "$previous" ] || fail "the run opens at $WIN_X,$WIN_Y, not $previous"
    # shellcheck disable=SC2086
    set -- $place
    close_at "$1" "$2"
    previous="$1,$2"
done
[ "$(cat "$folder/Kromlo.reg.unreadable")" = "$damaged" ] || fail "the kept file changed"
left=$(cd "$folder" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
[ "$left" = "Kromlo.reg Kromlo.reg.unreadable " ] || fail "the settings folder holds: $left"
echo "e2e settings on FAT: ok"
