#!/usr/bin/env bash
# Compares Kromlo's start-up with a bare Qt Widgets window, side by side on a
# private Xvfb: the time from the start to the main window mapped, and the
# resident memory once idle, medians over repeated runs taken in turns. A
# second baseline, the bare window with one line of text, shows what any
# window with text costs for Qt's fonts.
#   tools/startup-bench.sh [RUNS]     (15 by default)
# Builds a release build with the benchmarks into build-bench. Prints a table
# and the ratios Kromlo / bare window.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb.sh"

runs="${1:-15}"
[[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 1 ] || { echo "usage: $0 [RUNS]" >&2; exit 2; }

ensure_packages "${KROMLO_BUILD_PACKAGES[@]}" "${KROMLO_BENCH_PACKAGES[@]}" xvfb xauth
dir="$KROMLO_ROOT/build-bench"
cmake -S "$KROMLO_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKROMLO_BUILD_TESTS=OFF \
    -DKROMLO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$dir" -j"$(nproc)" --target kromlo kromlo_bare_window kromlo_startup_probe
probe="$dir/bench/kromlo_startup_probe"

work="$(mktemp -d)"
XVFB_PID=""
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# Each program starts with nothing stored and cannot touch the real home.
isolate_home "$work"
start_private_xvfb "$work" 1920x1080

measure() { # name title program [arguments]
    local name="$1"
    shift
    "$probe" --idle-ms 1500 "$@" | sed "s/^/$name /" >>"$work/results"
}
bare="$dir/bench/kromlo_bare_window"
kromlo="$dir/src/kromlo"
# One untimed start of each first, so all meet the same warm caches. Then the
# three in turns, each run in another order.
"$probe" --idle-ms 0 "Kromlo v1.03" "$kromlo" >/dev/null
"$probe" --idle-ms 0 "Bare Qt window" "$bare" --label >/dev/null
for i in $(seq "$runs"); do
    case $((i % 3)) in
    0)
        measure kromlo "Kromlo v1.03" "$kromlo"
        measure bare "Bare Qt window" "$bare"
        measure label "Bare Qt window" "$bare" --label
        ;;
    1)
        measure bare "Bare Qt window" "$bare"
        measure label "Bare Qt window" "$bare" --label
        measure kromlo "Kromlo v1.03" "$kromlo"
        ;;
    2)
        measure label "Bare Qt window" "$bare" --label
        measure kromlo "Kromlo v1.03" "$kromlo"
        measure bare "Bare Qt window" "$bare"
        ;;
    esac
done

python3 - "$work/results" "$runs" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, *fields = line.split()
    values = dict(f.split("=") for f in fields)
    rows.setdefault(name, []).append({k: float(v) for k, v in values.items()})
med = {n: {k: statistics.median(r[k] for r in rs) for k in rs[0]} for n, rs in rows.items()}
print(f"\nMedians of {sys.argv[2]} runs each:\n")
print("| program | start to window mapped | CPU time to idle | idle RSS | idle PSS |")
print("|---|---|---|---|---|")
labels = (("bare", "bare Qt window"), ("label", "bare Qt window with a label"), ("kromlo", "Kromlo"))
for name, label in labels:
    m = med[name]
    print(f"| {label} | {m['startup_ms']:.1f} ms | {m['cpu_ms']:.0f} ms "
          f"| {m['rss_kib'] / 1024:.1f} MiB | {m['pss_kib'] / 1024:.1f} MiB |")
k = med["kromlo"]
for name, label in labels[:2]:
    b = med[name]
    print(f"\nKromlo / {label}: start-up {k['startup_ms'] / b['startup_ms']:.2f} "
          f"(goal <= 1.15), CPU {k['cpu_ms'] / b['cpu_ms']:.2f}, "
          f"idle memory {k['rss_kib'] / b['rss_kib']:.2f} (goal <= 1.20)")
PY
