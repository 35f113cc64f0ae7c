#!/usr/bin/env bash
# Builds Kromlo.exe for 64-bit Windows on this Debian machine: first, once, Qt
# for Windows from Debian's own Qt source (tools/windows-qt.sh; about half an
# hour on two cores, kept in ~/.cache/kromlo for later runs), then the program
# with it. Kromlo.exe needs no DLL beside it; it also runs under Wine.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

ensure_packages "${KROMLO_BUILD_PACKAGES[@]}" "${KROMLO_WINDOWS_BUILD_PACKAGES[@]}"
"$KROMLO_ROOT/tools/windows-qt.sh"
build_windows_tree "$KROMLO_ROOT/build-windows" -DKROMLO_BUILD_TESTS=OFF
echo "Kromlo.exe: $KROMLO_ROOT/build-windows/src/Kromlo.exe"
