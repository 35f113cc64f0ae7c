# Shared by the build, run and test scripts. Source it; do not run it.
set -euo pipefail

KROMLO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Packages the build needs on Debian; help2man makes the manual page from the
# program's --help; Qt's translation tools (lupdate, lrelease) and their CMake
# functions (LinguistTools, in qt6-tools-dev). The Wayland client library, its
# scanner and the xdg-output protocol, through which wlroots compositors hand
# over each output's pixels (src/screen/ScreenCopy.h).
KROMLO_BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev
    libxkbcommon-dev libxcb1-dev libxcb-shm0-dev help2man qt6-l10n-tools qt6-tools-dev
    libwayland-dev libwayland-bin wayland-protocols)
# The narrow sans face that the windows' layouts were measured against (the
# windows grow to fit any other face, but look as designed with this one), and
# the rounded face of the capture prompt. Qt's own translations (qtbase_*.qm:
# the color dialog, the standard buttons) for the user's language.
KROMLO_RUN_PACKAGES=(fonts-freefont-ttf fonts-comic-neue qt6-translations-l10n)
# Packages the tests need beside them: a private X display, real X input,
# the size of the whole screen (xwininfo), screenshots and a second clipboard
# client; the two font families that the tests' own fontconfig files name
# (tests/fonts/); Qt's private headers, through
# which the accessibility test switches Qt's accessibility events on; a private
# session bus, the accessibility bus and the AT-SPI client library for Debian's
# python3, which read the running program as a screen reader does. A headless
# Wayland desktop (tools/lib/wayland.sh): sway with its background helper, the
# desktop portal with its wlroots backend (which takes screenshots with grim)
# and its GTK backend (the Access interface), PipeWire, Qt's Wayland platform
# plugin, a virtual keyboard (wtype), the Wayland client headers for the
# virtual pointer the tests build, and a Wayland clipboard client. An X server
# that can show two monitors: Xorg with the dummy video driver. A FAT file
# system through FUSE (fusefat, made by mkfs.fat) for the settings on a file
# system without hard links or file modes. The session management library,
# for the tests' own session manager. lintian checks the Debian package.
# adwaita-qt6: the style (light and dark) that GNOME users give Qt programs,
# under which the layout test runs again. A headless GNOME desktop on Wayland
# (tools/lib/gnome.sh): the shell, the portal's GNOME backend, the GObject
# bindings and pixbuf loader through which the test's driver
# (tests/e2e/gnome_driver.py) talks to mutter and reads the shell's
# screenshots. X11 under a compositing window manager: xfwm4 (its settings
# daemon comes with it) and xprop, which makes a test window a dock panel
# with a strut.
KROMLO_TEST_PACKAGES=(xvfb xauth xdotool x11-xserver-utils x11-utils imagemagick xclip
    desktop-file-utils appstream dpkg-dev lintian python3 "${KROMLO_RUN_PACKAGES[@]}" fonts-dejavu-core
    qt6-base-private-dev dbus-daemon dbus-bin at-spi2-core python3-pyatspi
    sway swaybg xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk grim pipewire
    qt6-wayland wtype libwayland-dev wl-clipboard xserver-xorg-core xserver-xorg-video-dummy
    fusefat dosfstools libsm-dev adwaita-qt6
    gnome-shell xdg-desktop-portal-gnome python3-gi gir1.2-gdkpixbuf-2.0 xfwm4)
# The format check of the test command: the committed .clang-format as this
# version of clang-format reads it (others break lines differently).
KROMLO_FORMAT_PACKAGES=(clang-format-14)
# The sanitizer build and the fuzz targets: clang with its sanitizer and
# libFuzzer runtimes.
KROMLO_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The test commands' builds keep their object files in ccache, so a second
# run compiles only what changed.
KROMLO_COMPILER_CACHE_PACKAGES=(ccache)
# The benchmarks.
KROMLO_BENCH_PACKAGES=(libbenchmark-dev)

# Windows: the MinGW-w64 cross compiler (posix threads) and what unpacks
# Debian's Qt source (tools/windows-qt.sh builds Qt for Windows from it).
KROMLO_WINDOWS_BUILD_PACKAGES=(g++-mingw-w64-x86-64-posix dpkg-dev xz-utils)
# Running and testing the Windows programs: Wine (64-bit), the X libraries
# that its display driver opens at run time (Debian lists them only as
# recommendations), Wine's own replacements of the Windows fonts, so that
# what the windows show never depends on the machine's fonts, and the
# resource reader that checks the icon and version block of Kromlo.exe.
KROMLO_WINDOWS_TEST_PACKAGES=(wine wine64 fonts-wine libxrender1 libxrandr2 libxi6 libxcursor1
    libxfixes3 libxcomposite1 libxinerama1 icoutils)
# The Qt for Windows: built once, outside the clone, and kept for later runs.
KROMLO_CACHE="${KROMLO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kromlo}"
KROMLO_WINDOWS_QT_VERSION=6.4.2
KROMLO_WINDOWS_QT_PREFIX="$KROMLO_CACHE/qt6-mingw-$KROMLO_WINDOWS_QT_VERSION"

# Installs whichever of the named Debian packages are missing.
ensure_packages() {
    local missing=()
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
}

# Configures and builds into $1 with the given build type and extra options.
# Where ccache is installed it keeps every object file, so a second build of
# the same sources (another clone, a cleaned tree) compiles nothing again.
build_tree() {
    local dir="$1" type="$2"
    shift 2
    local launcher=()
    if command -v ccache >/dev/null; then
        # Paths below the clone's parent count as relative, so clones side by
        # side share the cache.
        export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$KROMLO_ROOT")}" CCACHE_NOHASHDIR=1
        # What ccache needs to cache files compiled with a precompiled header.
        export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$KROMLO_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@" &&
        cmake --build "$dir" -j"$(nproc)"
}

# Configures and builds into $1, for Windows, with the Qt for Windows that
# tools/windows-qt.sh keeps in the cache folder; extra options follow.
build_windows_tree() {
    local dir="$1"
    shift
    build_tree "$dir" Release \
        -DCMAKE_TOOLCHAIN_FILE="$KROMLO_WINDOWS_QT_PREFIX/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$KROMLO_ROOT/cmake/mingw-w64-x86_64.cmake" "$@"
}

# The Windows checks: Kromlo.exe and the Windows registry test built into $1
# with the cached Qt for Windows, then run under Wine (tests/windows/). Each
# part is timed; the Wine run's own parts join the list of times.
windows_checks() {
    local dir="$1"
    timed "Windows build" build_windows_tree "$dir"
    timed "Windows checks under Wine" ctest --test-dir "$dir" --output-on-failure
    mapfile -t -O "${#TIMES[@]}" TIMES <"$dir/tests/windows/wine-times.txt"
}

# timed NAME COMMAND...: runs one part of a test command and notes how long
# it took; a part that fails ends the command, and the list of times that
# print_times writes on the way out says which one it was.
TIMES=()
PART=""
timed() {
    PART="$1"
    PART_START=$SECONDS
    shift
    "$@"
    TIMES+=("$(printf '%6d s  %s' $((SECONDS - PART_START)) "$PART")")
    PART=""
}
print_times() {
    [ -z "$PART" ] || TIMES+=("$(printf '%6d s  %s: FAILED' $((SECONDS - PART_START)) "$PART")")
    [ ${#TIMES[@]} -eq 0 ] || printf 'Times:\n%s\n' "$(printf '%s\n' "${TIMES[@]}")"
}
