#!/usr/bin/env bash
# Installs what the tests need, checks that every C++ file follows the
# committed .clang-format, builds and runs every test. Then builds the
# program and its tests again with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (stopping at the first report) and runs the unit
# and end-to-end tests there, and runs each fuzz target for a short while
# from its seeds (KROMLO_FUZZ_SECONDS, 10 by default).
# Last, the Windows checks under Wine, but only when the cache folder already
# holds the Qt for Windows that tools/test-windows.sh builds once (about half
# an hour); otherwise one line says that they were not run. Set
# KROMLO_WINDOWS_CHECKS=no to leave them to tools/test-windows.sh in any case.
# The time of each part is listed at the end.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
trap print_times EXIT

check_format() {
    (cd "$KROMLO_ROOT" && find src tests fuzz bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 clang-format-14 --dry-run -Werror) ||
        { echo "Not in the committed format (clang-format-14 -i FILE fixes it)" >&2; return 1; }
}

# The end-to-end tests run the sanitized program on X: reports from the
# X keyboard library that are no fault are suppressed by name in
# tools/asan.supp.
sanitized_tests() {
    local dir="$KROMLO_ROOT/build-test-sanitize"
    ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$KROMLO_ROOT/tools/asan.supp" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    LSAN_OPTIONS="suppressions=$KROMLO_ROOT/tools/lsan.supp:print_suppressions=0" \
        bash -c 'ctest --test-dir "$1" --output-on-failure -j"$(nproc)" -L unit &&
                 ctest --test-dir "$1" --output-on-failure -L e2e &&
                 ctest --test-dir "$1" --output-on-failure -j"$(nproc)" -L fuzz' _ "$dir"
}

# The test builds carry line tables only, which is all that the sanitizers'
# reports need, and link with gold: together about a third less build time
# than full debug information and the default linker.
test_build_options=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold)

run_windows=no
if [ "${KROMLO_WINDOWS_CHECKS:-}" != no ] && "$KROMLO_ROOT/tools/windows-qt.sh" --check; then
    run_windows=yes
fi
packages=("${KROMLO_BUILD_PACKAGES[@]}" "${KROMLO_TEST_PACKAGES[@]}" "${KROMLO_FORMAT_PACKAGES[@]}"
    "${KROMLO_FUZZ_PACKAGES[@]}" "${KROMLO_COMPILER_CACHE_PACKAGES[@]}")
[ $run_windows = no ] ||
    packages+=("${KROMLO_WINDOWS_BUILD_PACKAGES[@]}" "${KROMLO_WINDOWS_TEST_PACKAGES[@]}")

timed "packages" ensure_packages "${packages[@]}"
timed "format check" check_format
timed "build" build_tree "$KROMLO_ROOT/build-test" Debug "${test_build_options[@]}"
timed "unit and end-to-end tests" \
    ctest --test-dir "$KROMLO_ROOT/build-test" --output-on-failure -j"$(nproc)"
timed "sanitizer and fuzz build" build_tree "$KROMLO_ROOT/build-test-sanitize" Debug "${test_build_options[@]}" \
    -DCMAKE_CXX_COMPILER=clang++ -DKROMLO_SANITIZE=ON -DKROMLO_BUILD_FUZZERS=ON \
    -DKROMLO_FUZZ_SECONDS="${KROMLO_FUZZ_SECONDS:-10}"
timed "sanitized unit and end-to-end tests, fuzzing" sanitized_tests

if [ $run_windows = yes ]; then
    echo "Qt for Windows is in the cache ($KROMLO_WINDOWS_QT_PREFIX): running the Windows checks too"
    windows_checks "$KROMLO_ROOT/build-test-windows"
elif [ "${KROMLO_WINDOWS_CHECKS:-}" = no ]; then
    echo "Windows checks: not run here (KROMLO_WINDOWS_CHECKS=no); ./tools/test-windows.sh runs them"
else
    echo "Windows checks: not run (no Qt for Windows in the cache yet); ./tools/test-windows.sh builds it once and runs them"
fi
