#!/usr/bin/env bash
# Fuzzes one parser for longer than the test run does:
#   tools/fuzz.sh TARGET [SECONDS]    e.g. tools/fuzz.sh regfile 600
#   tools/fuzz.sh list                the targets
# Builds the fuzz targets with clang into build-fuzz (optimised, with
# AddressSanitizer and UndefinedBehaviorSanitizer), then runs the target from
# its committed seeds (fuzz/corpus/TARGET, only read) and what earlier runs
# found (build-fuzz/fuzz/corpus-TARGET, where new inputs go). A failing input is
# saved as build-fuzz/crash-* (or leak-*, timeout-*); run the target on that
# file alone to see the report again. To keep new finds as seeds, merge them:
#   build-fuzz/fuzz/fuzz_TARGET -merge=1 fuzz/corpus/TARGET build-fuzz/fuzz/corpus-TARGET
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

usage() {
    echo "usage: $0 TARGET [SECONDS] | list" >&2
    exit 2
}
[ $# -ge 1 ] || usage
targets=()
for f in "$KROMLO_ROOT"/fuzz/fuzz_*.cpp; do
    t="$(basename "$f" .cpp)"
    targets+=("${t#fuzz_}")
done
if [ "$1" = list ]; then
    printf '%s\n' "${targets[@]}"
    exit 0
fi
name="${1#fuzz_}"
seconds="${2:-300}"
[[ " ${targets[*]} " == *" $name "* ]] || { echo "no fuzz target '$name'; try: $0 list" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ ]] || usage

ensure_packages "${KROMLO_BUILD_PACKAGES[@]}" "${KROMLO_FUZZ_PACKAGES[@]}"
dir="$KROMLO_ROOT/build-fuzz"
build_tree "$dir" RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DKROMLO_BUILD_TESTS=OFF \
    -DKROMLO_BUILD_FUZZERS=ON

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/runtime" "$dir/fuzz/corpus-$name"
chmod 700 "$work/runtime"
dict=()
[ -f "$KROMLO_ROOT/fuzz/dict/$name.dict" ] && dict=(-dict="$KROMLO_ROOT/fuzz/dict/$name.dict")
cd "$dir"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    HOME="$work" LSAN_OPTIONS="suppressions=$KROMLO_ROOT/tools/lsan.supp:print_suppressions=0" \
    "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "${dict[@]}" "$dir/fuzz/corpus-$name" "$KROMLO_ROOT/fuzz/corpus/$name"
