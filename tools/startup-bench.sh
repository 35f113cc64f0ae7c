#!/usr/bin/env bash
# Kromlo's start-up beside its references, on a private Xvfb: the time from
# the start to the main window mapped, the CPU time until idle and the
# resident memory once idle.
#  - Kromlo with nothing stored beside a bare Qt Widgets window with one push
#    button (and, to show what Qt's fonts cost, the bare window without text);
#  - Kromlo with a large settings file beside Kromlo with the file holding only
#    its own nine values: that file grown to 1 and 4 MiB with more values in
#    the program's own key, and to 4 MiB with other programs' keys.
# All run in turns, each round in another order; each figure is the mean of
# the fastest (or smallest) quarter of the runs, since on a shared machine
# the slow runs measure the other work. They run on a session bus of their
# own, as in a desktop session.
#   tools/startup-bench.sh [RUNS]     (24 by default)
# Builds a release build with the benchmarks into build-bench (KROMLO_JOBS
# build jobs, all cores by default). Prints each figure beside its
# reference, the ratio and the goal, and the machine's load.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/xvfb.sh"

runs="${1:-24}"
[[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 1 ] || { echo "usage: $0 [RUNS]" >&2; exit 2; }

ensure_packages "${KROMLO_BUILD_PACKAGES[@]}" "${KROMLO_BENCH_PACKAGES[@]}" xvfb xauth dbus-daemon
dir="$KROMLO_ROOT/build-bench"
cmake -S "$KROMLO_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKROMLO_BUILD_TESTS=OFF \
    -DKROMLO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$dir" -j"${KROMLO_JOBS:-$(nproc)}" --target kromlo kromlo_bare_window kromlo_startup_probe
probe="$dir/bench/kromlo_startup_probe"

work="$(mktemp -d)"
XVFB_PID=""
BUS_PID=""
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    [ -n "$BUS_PID" ] && kill "$BUS_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# Each program starts with nothing stored and cannot touch the real home.
isolate_home "$work"
start_private_xvfb "$work" 1920x1080
# A session bus of its own, as every desktop session has: both programs ask
# it whether a screen reader is on while they make their first control, and
# without a bus D-Bus would try to start one for each of them.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus-address" 2>/dev/null &
BUS_PID=$!
poll test -s "$work/bus-address" || { echo "the session bus did not start" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus-address")"

# The settings files, each in a configuration folder of its own.
python3 - "$work" <<'PY'
import os, sys
own = (b'Windows Registry Editor Version 5.00\r\n\r\n'
       b'[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo]\r\n'
       b'"Top"=dword:00000064\r\n"Left"=dword:000000c8\r\n'
       b'"Color1"="$000000FF"\r\n"Color2"="$0000FF00"\r\n"Color3"="$00FF0000"\r\n'
       b'"Color4"="$00FFFFFF"\r\n"Color5"="$00000000"\r\n"Color6"="$00808080"\r\n'
       b'"Color7"="$00C0C0C0"\r\n\r\n')
def own_values(size):  # more values in the program's own key, before its nine
    extra, n = bytearray(), 0
    while len(own) + len(extra) < size:
        extra += b'"Extra%d"=dword:00000001\r\n' % n
        n += 1
    at = own.index(b'"Top"')
    return own[:at] + bytes(extra) + own[at:]
def other_keys(size):  # other programs' keys after the program's own
    data, n = bytearray(own), 0
    while len(data) < size:
        data += (b'[HKEY_CURRENT_USER\\Software\\Other\\K%d]\r\n' % n if n % 16 == 0 else
                 b'; x\r\n' if n % 16 == 15 else b'"v%d"=dword:1\r\n' % (n % 16))
        n += 1
    return bytes(data)
mib = 1024 * 1024 - 64
for name, data in (('own', own), ('values1', own_values(mib)), ('values4', own_values(4 * mib)),
                   ('other4', other_keys(4 * mib))):
    folder = os.path.join(sys.argv[1], 'settings-' + name, 'Vellmark')
    os.makedirs(folder)
    with open(os.path.join(folder, 'Kromlo.reg'), 'wb') as f:
        f.write(data)
PY

bare="$dir/bench/kromlo_bare_window"
kromlo="$dir/src/kromlo"
run() { # name
    local config="$XDG_CONFIG_HOME"
    case "$1" in
    bare) "$probe" --idle-ms 1500 "Bare Qt window" "$bare" ;;
    button) "$probe" --idle-ms 1500 "Bare Qt window" "$bare" --button ;;
    kromlo) "$probe" --idle-ms 1500 "Kromlo v1.03" "$kromlo" ;;
    *) XDG_CONFIG_HOME="$work/settings-${1#kromlo-}" "$probe" --idle-ms 1500 "Kromlo v1.03" "$kromlo" ;;
    esac
}
names=(bare button kromlo kromlo-own kromlo-values1 kromlo-values4 kromlo-other4)
# One untimed start of each first, so all meet the same warm caches. Then all
# in turns, each round in its own order.
for name in "${names[@]}"; do run "$name" >/dev/null; done
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$runs"); do
    for name in $(printf '%s\n' "${names[@]}" | shuf); do
        run "$name" | sed "s/^/$name /" >>"$work/results"
    done
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work/results" "$runs" "$(nproc)" "$load_before" "$load_after" <<'PY'
import sys
rows = {}
for line in open(sys.argv[1]):
    name, *fields = line.split()
    rows.setdefault(name, []).append({k: float(v) for k, v in (f.split('=') for f in fields)})
def quarter(runs, key):
    values = sorted(r[key] for r in runs)
    best = values[:max(1, len(values) // 4)]
    return sum(best) / len(best)
fig = {n: {k: quarter(rs, k) for k in rs[0]} for n, rs in rows.items()}
print(f'\nMean of the fastest (smallest) quarter of {sys.argv[2]} interleaved runs each;'
      f' {sys.argv[3]} cores, load average {sys.argv[4]} before, {sys.argv[5]} after.\n')
print('| figure | Kromlo | bare window with one button | ratio | goal | bare window, no text |')
print('|---|---|---|---|---|---|')
figures = (('startup_ms', 'start to window mapped', 'ms', 1, '<= 1.05'),
           ('cpu_ms', 'CPU time to idle', 'ms', 1, ''),
           ('rss_kib', 'idle RSS', 'MiB', 1024, '<= 1.05'),
           ('pss_kib', 'idle PSS', 'MiB', 1024, ''))
for key, label, unit, scale, goal in figures:
    k, b, n = (fig[name][key] / scale for name in ('kromlo', 'button', 'bare'))
    print(f'| {label} | {k:.1f} {unit} | {b:.1f} {unit} | {k / b:.3f} | {goal} | {n:.1f} {unit} |')
print('\n| settings file | start to window mapped | ratio | CPU time to idle | ratio | goal | idle RSS |')
print('|---|---|---|---|---|---|---|')
own = fig['kromlo-own']
for name, label, goal in (('kromlo-own', 'own nine values (reference)', ''),
                          ('kromlo-values1', '1 MiB of values in the own key', '<= 1.2'),
                          ('kromlo-values4', '4 MiB of values in the own key', 'window < 1 s'),
                          ('kromlo-other4', "4 MiB of other programs' keys", 'window < 1 s')):
    f = fig[name]
    print(f"| {label} | {f['startup_ms']:.1f} ms | {f['startup_ms'] / own['startup_ms']:.3f} "
          f"| {f['cpu_ms']:.1f} ms | {f['cpu_ms'] / own['cpu_ms']:.3f} | {goal} "
          f"| {f['rss_kib'] / 1024:.1f} MiB |")
PY
