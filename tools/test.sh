#!/usr/bin/env bash
# Installs what the tests need, builds and runs every test. Then builds the
# unit tests again with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (stopping at the first report) and runs them, and runs each fuzz target for
# a short while from its seeds (KROMLO_FUZZ_SECONDS, 10 by default).
# Last, the Windows checks: Kromlo.exe and the Windows registry test, built
# with the Qt for Windows that tools/windows-qt.sh keeps in the cache folder
# and run under Wine. KROMLO_WINDOWS_TESTS says when: "auto" (the default)
# when that Qt is already built, "build" builds it first when it is missing
# (about half an hour on two cores), "skip" never.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${KROMLO_BUILD_PACKAGES[@]}" "${KROMLO_TEST_PACKAGES[@]}" \
    "${KROMLO_FUZZ_PACKAGES[@]}"
build_tree "$KROMLO_ROOT/build-test" Debug
ctest --test-dir "$KROMLO_ROOT/build-test" --output-on-failure -j"$(nproc)"

# The sanitizer build runs the unit tests only: the end-to-end tests drive the
# same code through the normal build, and would double the time.
build_tree "$KROMLO_ROOT/build-test-sanitize" Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DKROMLO_SANITIZE=ON -DKROMLO_BUILD_FUZZERS=ON \
    -DKROMLO_FUZZ_SECONDS="${KROMLO_FUZZ_SECONDS:-10}"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$KROMLO_ROOT/tools/lsan.supp:print_suppressions=0"
ctest --test-dir "$KROMLO_ROOT/build-test-sanitize" --output-on-failure -j"$(nproc)" -L unit
ctest --test-dir "$KROMLO_ROOT/build-test-sanitize" --output-on-failure -j"$(nproc)" -L fuzz

case "${KROMLO_WINDOWS_TESTS:-auto}" in
auto)
    if ! "$KROMLO_ROOT/tools/windows-qt.sh" --check; then
        echo "Windows checks skipped: no Qt for Windows in $KROMLO_WINDOWS_QT_PREFIX yet." \
            "Build it once with tools/windows-qt.sh (about half an hour), or run" \
            "KROMLO_WINDOWS_TESTS=build tools/test.sh."
        exit 0
    fi
    ;;
build) ;;
skip)
    echo "Windows checks skipped (KROMLO_WINDOWS_TESTS=skip)."
    exit 0
    ;;
*)
    echo "KROMLO_WINDOWS_TESTS must be auto, build or skip" >&2
    exit 1
    ;;
esac
ensure_packages "${KROMLO_WINDOWS_BUILD_PACKAGES[@]}" "${KROMLO_WINDOWS_TEST_PACKAGES[@]}"
"$KROMLO_ROOT/tools/windows-qt.sh"
build_windows_tree "$KROMLO_ROOT/build-test-windows"
ctest --test-dir "$KROMLO_ROOT/build-test-windows" --output-on-failure
