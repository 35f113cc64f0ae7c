#!/usr/bin/env bash
# Installs what the tests need, checks that every C++ file follows the
# committed .clang-format, builds and runs every test. Then builds the
# program and its tests again with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (stopping at the first report) and runs the unit
# and end-to-end tests there, and runs each fuzz target for a short while
# from its seeds (KROMLO_FUZZ_SECONDS, 10 by default).
# Last, the Windows checks: Kromlo.exe and the Windows registry test, built
# with the Qt for Windows that tools/windows-qt.sh keeps in the cache folder
# (it builds that Qt first when the cache does not hold it yet) and run under
# Wine. The time of each part is listed at the end.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# timed NAME COMMAND...: runs one part and notes how long it took; a part
# that fails ends the test command, and the list says which one it was.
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

timed "packages" ensure_packages "${KROMLO_BUILD_PACKAGES[@]}" "${KROMLO_TEST_PACKAGES[@]}" \
    "${KROMLO_FORMAT_PACKAGES[@]}" "${KROMLO_FUZZ_PACKAGES[@]}" \
    "${KROMLO_WINDOWS_BUILD_PACKAGES[@]}" "${KROMLO_WINDOWS_TEST_PACKAGES[@]}"
timed "format check" check_format
timed "build" build_tree "$KROMLO_ROOT/build-test" Debug
timed "unit and end-to-end tests" \
    ctest --test-dir "$KROMLO_ROOT/build-test" --output-on-failure -j"$(nproc)"
timed "sanitizer and fuzz build" build_tree "$KROMLO_ROOT/build-test-sanitize" Debug \
    -DCMAKE_CXX_COMPILER=clang++ -DKROMLO_SANITIZE=ON -DKROMLO_BUILD_FUZZERS=ON \
    -DKROMLO_FUZZ_SECONDS="${KROMLO_FUZZ_SECONDS:-10}"
timed "sanitized unit and end-to-end tests, fuzzing" sanitized_tests

timed "Qt for Windows (built once, then taken from the cache)" "$KROMLO_ROOT/tools/windows-qt.sh"
timed "Windows build" build_windows_tree "$KROMLO_ROOT/build-test-windows"
timed "Windows checks under Wine" \
    ctest --test-dir "$KROMLO_ROOT/build-test-windows" --output-on-failure
# The parts of the Wine run, as tests/windows/wine_tests.sh measured them.
mapfile -t -O "${#TIMES[@]}" TIMES <"$KROMLO_ROOT/build-test-windows/tests/windows/wine-times.txt"
