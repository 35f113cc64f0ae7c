#!/usr/bin/env bash
# The install tree and the Debian package: the program, its launcher, icons,
# AppStream metadata and manual page land where desktops look for them, pass
# the freedesktop and AppStream validators, and the .deb carries them with
# Qt 6 in Depends, a copyright file that names every part, a changelog, and a
# hardened, stripped program; lintian finds no error and no warning in it.
# Finally the installed program is started to show that the launcher's window
# class names its window, so docks group the window under the launcher.
# shellcheck source=../../tools/lib/e2e_x11.sh
source "$(dirname "$0")/../../tools/lib/e2e_x11.sh"

APP_ID=com.vellmark.kromlo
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
need lintian lintian
need readelf binutils
need lexgrog man-db
[ -f "$BUILD_DIR/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $BUILD_DIR"

# --- cmake --install into a private root -----------------------------------
ROOT="$E2E_TMP/root"
DESTDIR="$ROOT" cmake --install "$BUILD_DIR" --prefix /usr >"$E2E_TMP/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$E2E_TMP/install.log")"

DESKTOP=usr/share/applications/$APP_ID.desktop
METAINFO=usr/share/metainfo/$APP_ID.metainfo.xml
ICON32=usr/share/icons/hicolor/32x32/apps/$APP_ID.png
ICONSVG=usr/share/icons/hicolor/scalable/apps/$APP_ID.svg
MANPAGE=usr/share/man/man1/kromlo.1.gz
COPYRIGHT=usr/share/doc/kromlo/copyright
CHANGELOG=usr/share/doc/kromlo/changelog.gz
FILES=(usr/bin/kromlo "$DESKTOP" "$METAINFO" "$ICON32" "$ICONSVG" "$MANPAGE" "$COPYRIGHT" "$CHANGELOG")
for f in "${FILES[@]}"; do
    [ -s "$ROOT/$f" ] || fail "not installed: /$f (installed: $(cd "$ROOT" && find . -type f))"
done
[ -x "$ROOT/usr/bin/kromlo" ] || fail "/usr/bin/kromlo is not executable"
[ "$(identify -format '%wx%h' "$ROOT/$ICON32")" = 32x32 ] || fail "the 32x32 icon is not 32 by 32 pixels"
grep -q '<svg' "$ROOT/$ICONSVG" || fail "the scalable icon is not an SVG file"

# The manual page is the program's --help: every option in it, and the name
# that whatis and apropos index.
man=$(zcat "$ROOT/$MANPAGE") || fail "the manual page is not gzip data"
for option in $("$ROOT/usr/bin/kromlo" --help | grep -o -- '--[a-z]\+' | sort -u); do
    needle="\\fB$(sed 's/-/\\-/g' <<<"$option")\\fR" # roff: \fB\-\-pick\fR
    grep -qF -- "$needle" <<<"$man" || fail "the manual page lacks $option"
done
grep -q '^\.S[SH] "Exit status:"' <<<"$man" || fail "the manual page has no exit statuses"
[ "$(lexgrog "$ROOT/$MANPAGE")" = "$ROOT/$MANPAGE: \"kromlo - color converter and screen color picker\"" ] ||
    fail "whatis entry: $(lexgrog "$ROOT/$MANPAGE")"

# Every part and its licence, in the package's copyright file and in the
# notice beside the Windows program (made by every build).
WIN_NOTICE="$BUILD_DIR/notices/THIRD-PARTY-NOTICES.txt"
[ -s "$WIN_NOTICE" ] || fail "the build made no $WIN_NOTICE"
for f in "$ROOT/$COPYRIGHT" "$WIN_NOTICE"; do
    for text in "Kromlo itself" "Copyright (c) 2026 Vellmark" "KROMLO TERMS OF USE" "By using Kromlo you accept these terms." \
        "Qt 6" "Copyright (C) The Qt Company Ltd." "GNU Lesser General Public License, version 3 (LGPL-3)"; do
        grep -qF "$text" "$f" || fail "$(basename "$f") lacks '$text'"
    done
    if grep -q '@[A-Z_]*@' "$f"; then fail "$(basename "$f") has unfilled values: $(grep '@[A-Z_]*@' "$f")"; fi
done
grep -qF /usr/share/common-licenses/LGPL-3 "$ROOT/$COPYRIGHT" || fail "the copyright file does not point at the LGPL-3 text"
for text in "LGPL-3.txt and GPL-3.txt" "linked statically" "complete source code" "GCC Runtime Library Exception"; do
    grep -qF "$text" "$WIN_NOTICE" || fail "the Windows notice lacks '$text'"
done
zcat "$ROOT/$CHANGELOG" | head -n1 | grep -q '^kromlo (1\.0\.3\.1) ' || fail "the changelog does not start with this version"

# desktop_key KEY: the key's value in the launcher's [Desktop Entry] group.
desktop_key() {
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$ROOT/$DESKTOP"
}
[ "$(desktop_key Type)" = Application ] || fail "Type is '$(desktop_key Type)'"
[ "$(desktop_key Exec)" = kromlo ] || fail "Exec is '$(desktop_key Exec)', expected the installed program kromlo"
[ "$(desktop_key Icon)" = "$APP_ID" ] || fail "Icon is '$(desktop_key Icon)', expected $APP_ID"
# Qt ends the launcher's busy cursor once the window shows.
[ "$(desktop_key StartupNotify)" = true ] || fail "StartupNotify is '$(desktop_key StartupNotify)', expected true"
case ";$(desktop_key Categories)" in
*";Graphics;"*) ;;
*) fail "Categories '$(desktop_key Categories)' lacks Graphics" ;;
esac

# The validators print nothing for a clean file; errors and warnings fail,
# anything else is shown in the log.
out=$(desktop-file-validate "$ROOT/$DESKTOP" 2>&1) || fail "desktop-file-validate: $out"
echo "desktop-file-validate: ${out:-clean}"
if grep -Eq '(error|warning):' <<<"$out"; then fail "desktop-file-validate: $out"; fi

# AppStream's pedantic hints too: a software centre shows what they flag.
out=$(appstreamcli validate --pedantic --no-net "$ROOT/$METAINFO" 2>&1) || fail "appstreamcli validate: $out"
echo "appstreamcli validate --pedantic: $out"
if grep -Eq '^[EWIP]:' <<<"$out"; then fail "appstreamcli validate --pedantic: $out"; fi
# The tree check also follows the launchable to the installed launcher.
out=$(appstreamcli validate-tree --pedantic --no-net "$ROOT" 2>&1) || fail "appstreamcli validate-tree: $out"
echo "appstreamcli validate-tree --pedantic: $out"
if grep -Eq '^[EWIP]:' <<<"$out"; then fail "appstreamcli validate-tree --pedantic: $out"; fi
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$ROOT/$METAINFO" ||
    fail "the metainfo does not launch $APP_ID.desktop"
grep -q '<url type="homepage">https\?://[^<@]*</url>' "$ROOT/$METAINFO" ||
    fail "the metainfo has no configured homepage: $(grep homepage "$ROOT/$METAINFO")"
# The launcher and the metadata in German too, for software centres and menus.
[ -n "$(desktop_key 'Name\[de\]')" ] && [ -n "$(desktop_key 'Comment\[de\]')" ] ||
    fail "the launcher has no German Name and Comment"
grep -q '<summary xml:lang="de">[^<]' "$ROOT/$METAINFO" || fail "the metainfo has no German summary"

# The screenshots that the metainfo names, made by the build from the program:
# at the sizes the metainfo gives; the main window shows the color typed
# into it (3A7FC8) in its preview, the capture its lime prompt.
# A sanitizer build makes none: its program reports at exit what a
# screenshot does not need.
if [ "$(sed -n 's/^KROMLO_SANITIZE:BOOL=//p' "$BUILD_DIR/CMakeCache.txt")" = ON ]; then
    echo "screenshots: not made in a sanitizer build, not checked"
else
    SHOTS="$BUILD_DIR/screenshots"
    for shot in "main-window.png 640x480" "capture.png 1024x768"; do
        read -r name size <<<"$shot"
        [ -s "$SHOTS/$name" ] || fail "the build made no screenshot $SHOTS/$name"
        [ "$(identify -format '%wx%h' "$SHOTS/$name")" = "$size" ] ||
            fail "$name is $(identify -format '%wx%h' "$SHOTS/$name"), not $size"
        grep -Eq "<image type=\"source\" width=\"${size%x*}\" height=\"${size#*x}\">https?://[^<]*/$name</image>" "$ROOT/$METAINFO" ||
            fail "the metainfo does not name $name at $size"
    done
    count_color() {
        convert "$1" -depth 8 txt:- | grep -ci "$2"
    }
    [ "$(count_color "$SHOTS/main-window.png" '#3A7FC8')" -gt 10000 ] ||
        fail "the main window's screenshot shows no preview of 3A7FC8"
    [ "$(convert "$SHOTS/capture.png" -crop 700x70+0+0 +repage -depth 8 txt:- | grep -ci '#00FF00')" -gt 500 ] ||
        fail "the capture's screenshot shows no prompt"
fi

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

# The packaged program, hardened as Debian builds: full RELRO, BIND_NOW, the
# stack protector, glibc's checked functions where the build optimizes, and
# neither debugging symbols nor the compiler's comment section.
EXTRACTED="$E2E_TMP/extracted"
dpkg-deb -x "$DEB" "$EXTRACTED" || fail "dpkg-deb -x failed"
PROGRAM="$EXTRACTED/usr/bin/kromlo"
# (Read whole first: grep -q would end a pipe early.)
headers=$(readelf -lW "$PROGRAM")
dynamic=$(readelf -dW "$PROGRAM")
symbols=$(readelf --dyn-syms -W "$PROGRAM")
grep -q GNU_RELRO <<<"$headers" || fail "the program has no RELRO segment"
grep -Eq '\((FLAGS|FLAGS_1)\).*\b(BIND_NOW|NOW)\b' <<<"$dynamic" || fail "the program is not linked with BIND_NOW"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "the program has no stack protector"
if [ "$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")" != Debug ]; then
    grep -Eq '__[a-z]+_chk@' <<<"$symbols" || fail "the program uses none of glibc's checked functions"
fi
sections=$(readelf -SW "$PROGRAM")
for section in .comment .debug_info .symtab; do
    if grep -qF " $section " <<<"$sections"; then fail "the packaged program keeps its $section section"; fi
done

out=$(lintian --fail-on error,warning --display-level ">=warning" "$DEB" 2>&1) || fail "lintian: $out"
echo "lintian: ${out:-clean}"
if grep -Eq '^[EW]:' <<<"$out"; then fail "lintian: $out"; fi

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
