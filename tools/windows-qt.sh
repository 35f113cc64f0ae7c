#!/usr/bin/env bash
# Builds Qt for 64-bit Windows once, from Debian's own Qt source, with the
# MinGW-w64 cross compiler, and installs it into a cache folder outside the
# clone ($KROMLO_CACHE, ~/.cache/kromlo by default). Later runs find it there
# and do nothing. Prints the Qt prefix on its last line.
#
#   tools/windows-qt.sh           build if missing, print the prefix
#   tools/windows-qt.sh --check   exit 0 if the cached Qt is complete, 1 if not
#
# The Qt is static (QtBase only: Core, Gui, Widgets, Test, OpenGL and the
# Windows platform plugin), so Kromlo.exe and the test programs need no DLLs.
# The build takes about half an hour on two cores and installs about 115 MB;
# the source and build trees are removed afterwards.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

prefix="$KROMLO_WINDOWS_QT_PREFIX"
# Changing anything below that alters the build must change this stamp, so
# that an older cached Qt is rebuilt instead of used.
stamp_text="qtbase $KROMLO_WINDOWS_QT_VERSION static mingw-w64-posix; no sql network dbus printsupport concurrent xml tabletevent jpeg gif; dynamic opengl; r2"

is_complete() {
    [ -f "$prefix/.kromlo-stamp" ] && [ "$(cat "$prefix/.kromlo-stamp")" = "$stamp_text" ] &&
        [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]
}

if [ "${1:-}" = "--check" ]; then
    is_complete
    exit
fi

ensure_packages "${KROMLO_BUILD_PACKAGES[@]}" "${KROMLO_WINDOWS_BUILD_PACKAGES[@]}"

mkdir -p "$KROMLO_CACHE"
# One build at a time: a second caller waits for the first and then reuses it.
exec 9>"$KROMLO_CACHE/qt6-mingw.lock"
flock 9
if is_complete; then
    echo "$prefix"
    exit 0
fi

# The Qt for Windows must be the very version of the build machine's Qt tools
# (moc, rcc, uic), which the cross build and every program built with it use.
host_version="$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)"
case "$host_version" in
    "$KROMLO_WINDOWS_QT_VERSION"+*) ;;
    *) echo "The build machine's Qt tools are $host_version, not $KROMLO_WINDOWS_QT_VERSION" >&2; exit 1 ;;
esac

# Debian's source packages: a deb-src entry for the machine's own Debian mirror.
if ! apt-get source --print-uris "qt6-base=$host_version" >/dev/null 2>&1; then
    mirror="$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)"
    mirror="${mirror:-http://deb.debian.org/debian}"
    suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    echo "Adding the source package entry for $mirror $suite"
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$mirror" "$suite" | "${sudo[@]}" tee /etc/apt/sources.list.d/kromlo-deb-src.sources >/dev/null
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
fi

# An interrupted build goes on where it stopped: the unpacked source and the
# build tree stay until the install is complete.
work="$KROMLO_CACHE/qt6-mingw-work-$host_version"
rm -rf "$prefix"
src="$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' 2>/dev/null | head -n1 || true)"
if [ -z "$src" ] || [ ! -f "$work/unpacked" ]; then
    rm -rf "$work"
    mkdir -p "$work"
    (cd "$work" && apt-get source -q "qt6-base=$host_version")
    src="$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' | head -n1)"
    [ -n "$src" ] || { echo "apt-get source did not unpack qt6-base" >&2; exit 1; }
    touch "$work/unpacked"
fi

# tabletevent: Debian's source drops the Wintab header that the Windows plugin
# would include. opengl: it is dynamic OpenGL on Windows (chosen at run time);
# 6.4.2's Windows plugin does not compile without it. Direct2D stays on: 6.4.2
# builds the DirectWrite font database, which the Windows plugin uses, only
# with it. Left out because Kromlo does not read them: JPEG and GIF images.
cmake -S "$src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$KROMLO_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=OFF \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON \
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
nice -n 19 cmake --build "$work/build" -j"${KROMLO_JOBS:-$(nproc)}"
cmake --install "$work/build"
echo "$stamp_text" >"$prefix/.kromlo-stamp"
# KROMLO_QT_KEEP_WORK=1 keeps the source and build trees, for trying other
# settings without starting over.
[ "${KROMLO_QT_KEEP_WORK:-0}" = 1 ] || rm -rf "$work"
echo "$prefix"
