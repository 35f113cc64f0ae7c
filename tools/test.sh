#!/usr/bin/env bash
# Installs what the tests need, checks that every C++ file follows the
# committed .clang-format, builds and runs every test. Then builds the
# program and its tests again with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (stopping at the first report) and runs the unit
# and end-to-end tests there, and runs each fuzz target for a short while
# from its seeds (KROMLO_FUZZ_SECONDS, 10 by default).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${KROMLO_BUILD_PACKAGES[@]}" "${KROMLO_TEST_PACKAGES[@]}" \
    "${KROMLO_FORMAT_PACKAGES[@]}" "${KROMLO_FUZZ_PACKAGES[@]}"
(cd "$KROMLO_ROOT" && find src tests fuzz bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format-14 --dry-run -Werror) ||
    { echo "Not in the committed format (clang-format-14 -i FILE fixes it)" >&2; exit 1; }
build_tree "$KROMLO_ROOT/build-test" Debug
ctest --test-dir "$KROMLO_ROOT/build-test" --output-on-failure -j"$(nproc)"

# The end-to-end tests run the sanitized program on X: reports from the
# X keyboard library that are no fault are suppressed by name in
# tools/asan.supp.
build_tree "$KROMLO_ROOT/build-test-sanitize" Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DKROMLO_SANITIZE=ON -DKROMLO_BUILD_FUZZERS=ON \
    -DKROMLO_FUZZ_SECONDS="${KROMLO_FUZZ_SECONDS:-10}"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$KROMLO_ROOT/tools/asan.supp"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$KROMLO_ROOT/tools/lsan.supp:print_suppressions=0"
ctest --test-dir "$KROMLO_ROOT/build-test-sanitize" --output-on-failure -j"$(nproc)" -L unit
ctest --test-dir "$KROMLO_ROOT/build-test-sanitize" --output-on-failure -L e2e
ctest --test-dir "$KROMLO_ROOT/build-test-sanitize" --output-on-failure -j"$(nproc)" -L fuzz
