#!/usr/bin/env bash
# Installs what the tests need, builds and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${KROMLO_BUILD_PACKAGES[@]}" "${KROMLO_TEST_PACKAGES[@]}"
build_tree "$KROMLO_ROOT/build-test" Debug
ctest --test-dir "$KROMLO_ROOT/build-test" --output-on-failure -j"$(nproc)"
