#!/usr/bin/env bash
# The Windows checks: builds Qt for Windows once (tools/windows-qt.sh: about
# half an hour on two cores, then kept in the cache folder), cross-builds
# Kromlo.exe and the Windows registry test with it, and runs them under Wine
# on a private Xvfb (tests/windows/). The time of each part is listed at the
# end.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
trap print_times EXIT

timed "packages" ensure_packages "${KROMLO_BUILD_PACKAGES[@]}" "${KROMLO_COMPILER_CACHE_PACKAGES[@]}" \
    "${KROMLO_WINDOWS_BUILD_PACKAGES[@]}" "${KROMLO_WINDOWS_TEST_PACKAGES[@]}"
timed "Qt for Windows (built once, then taken from the cache)" "$KROMLO_ROOT/tools/windows-qt.sh"
windows_checks "$KROMLO_ROOT/build-test-windows"
