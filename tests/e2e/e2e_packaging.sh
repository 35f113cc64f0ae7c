#!/usr/bin/env bash
# The install tree and the Debian package: the program, its launcher, icons and
# AppStream metadata land where desktops look for them, pass the freedesktop
# and AppStream validators, and the .deb carries them with Qt 6 in Depends.
# Finally the installed program is started to show that the launcher's window
# class names its window, so docks group the window under the launcher.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

APP_ID=com.vellmark.Kromlo
BUILD_DIR="$(cd "$(dirname "$KROMLO_BIN")/.." && pwd)" # $1 is <build>/src/kromlo

# need COMMAND PACKAGE: a missing tool fails the test, it never skips it.
need() {
    command -v "$1" >/dev/null 2>&1 ||
        fail "$1 not found: install the Debian package $2 (tools/test.sh installs it)"
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need dpkg-shlibdeps dpkg-dev
need dpkg-deb dpkg
need cpack cmake
need identify imagemagick
[ -f "$BUILD_DIR/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $BUILD_DIR"

# --- cmake --install into a private root -----------------------------------
ROOT="$E2E_TMP/root"
DESTDIR="$ROOT" cmake --install "$BUILD_DIR" --prefix /usr >"$E2E_TMP/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$E2E_TMP/install.log")"

DESKTOP=usr/share/applications/$APP_ID.desktop
METAINFO=usr/share/metainfo/$APP_ID.metainfo.xml
ICON32=usr/share/icons/hicolor/32x32/apps/$APP_ID.png
ICONSVG=usr/share/icons/hicolor/scalable/apps/$APP_ID.svg
FILES=(usr/bin/kromlo "$DESKTOP" "$METAINFO" "$ICON32" "$ICONSVG")
for f in "${FILES[@]}"; do
    [ -s "$ROOT/$f" ] || fail "not installed: /$f (installed: $(cd "$ROOT" && find . -type f))"
done
[ -x "$ROOT/usr/bin/kromlo" ] || fail "/usr/bin/kromlo is not executable"
[ "$(identify -format '%wx%h' "$ROOT/$ICON32")" = 32x32 ] || fail "the 32x32 icon is not 32 by 32 pixels"
grep -q '<svg' "$ROOT/$ICONSVG" || fail "the scalable icon is not an SVG file"

# desktop_key KEY: the key's value in the launcher's [Desktop Entry] group.
desktop_key() {
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$ROOT/$DESKTOP"
}
[ "$(desktop_key Type)" = Application ] || fail "Type is '$(desktop_key Type)'"
[ "$(desktop_key Exec)" = kromlo ] || fail "Exec is '$(desktop_key Exec)', expected the installed program kromlo"
[ "$(desktop_key Icon)" = "$APP_ID" ] || fail "Icon is '$(desktop_key Icon)', expected $APP_ID"
case ";$(desktop_key Categories)" in
*";Graphics;"*) ;;
*) fail "Categories '$(desktop_key Categories)' lacks Graphics" ;;
esac

# The validators print nothing for a clean file; errors and warnings fail,
# anything else is shown in the log.
out=$(desktop-file-validate "$ROOT/$DESKTOP" 2>&1) || fail "desktop-file-validate: $out"
echo "desktop-file-validate: ${out:-clean}"
if grep -Eq '(error|warning):' <<<"$out"; then fail "desktop-file-validate: $out"; fi

out=$(appstreamcli validate --no-net "$ROOT/$METAINFO" 2>&1) || fail "appstreamcli validate: $out"
echo "appstreamcli validate: $out"
if grep -Eq '^[EW]:' <<<"$out"; then fail "appstreamcli validate: $out"; fi
# The tree check also follows the launchable to the installed launcher.
out=$(appstreamcli validate-tree --no-net "$ROOT" 2>&1) || fail "appstreamcli validate-tree: $out"
echo "appstreamcli validate-tree: $out"
if grep -Eq '^[EW]:' <<<"$out"; then fail "appstreamcli validate-tree: $out"; fi
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$ROOT/$METAINFO" ||
    fail "the metainfo does not launch $APP_ID.desktop"
grep -q '<url type="homepage">https\?://[^<@]*</url>' "$ROOT/$METAINFO" ||
    fail "the metainfo has no configured homepage: $(grep homepage "$ROOT/$METAINFO")"
# The launcher and the metadata in German too, for software centres and menus.
[ -n "$(desktop_key 'Name\[de\]')" ] && [ -n "$(desktop_key 'Comment\[de\]')" ] ||
    fail "the launcher has no German Name and Comment"
grep -q '<summary xml:lang="de">[^<]' "$ROOT/$METAINFO" || fail "the metainfo has no German summary"

# --- cpack -G DEB ------------------------------------------------------------
PKG="$E2E_TMP/pkg"
cpack -G DEB -B "$PKG" --config "$BUILD_DIR/CPackConfig.cmake" >"$E2E_TMP/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$E2E_TMP/cpack.log")"
debs=("$PKG"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "expected one .deb in $PKG: $(ls "$PKG")"; fi
DEB="${debs[0]}"
echo "package: $(basename "$DEB")"

contents=$(dpkg-deb -c "$DEB") || fail "dpkg-deb -c failed on $DEB"
for f in "${FILES[@]}"; do
    grep -q " \./$f\$" <<<"$contents" || fail "not in the package: /$f; contents: $contents"
done

field() { dpkg-deb -f "$DEB" "$1"; }
echo "Depends: $(field Depends)"
[ "$(field Package)" = kromlo ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 1.0.3.1 ] || fail "Version is '$(field Version)', expected 1.0.3.1"
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "the package has no Maintainer"
[ -n "$(field Description)" ] || fail "the package has no Description"
# From dpkg-shlibdeps: the Qt 6 libraries the program links, with versions.
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libqt6dbus6; do
    grep -Eq "(^|, )$lib \(>= [^)]+\)" <<<"$(field Depends)" ||
        fail "Depends lacks a versioned $lib: $(field Depends)"
done
# The narrow face of the layouts is recommended, not required, and so is what
# a Wayland session needs: Qt's Wayland platform plugin and the desktop portal.
for package in fonts-freefont-ttf qt6-wayland xdg-desktop-portal qt6-translations-l10n; do
    grep -Eq "(^|, )$package($|,)" <<<"$(field Recommends)" ||
        fail "Recommends lacks $package: $(field Recommends)"
done

# --- the installed program and its launcher's window class ----------------
WM_CLASS=$(desktop_key StartupWMClass)
[ -n "$WM_CLASS" ] || fail "the launcher has no StartupWMClass"
KROMLO_BIN="$ROOT/usr/bin/kromlo"
start_xvfb 1024x768
# shellcheck disable=SC2119 # start_app takes extra environment, not our $1
start_app
xdotool search --onlyvisible --class "^$WM_CLASS\$" | grep -qx "$MAIN_WIN" ||
    fail "the main window's class is not the launcher's StartupWMClass '$WM_CLASS'"
# Esc as a user types it (sent to the window instead, its release would meet
# a window already gone).
xdotool key Escape
wait_app_exit
echo "e2e packaging: ok"
