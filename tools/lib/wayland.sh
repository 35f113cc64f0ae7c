# A private Wayland desktop for the end-to-end tests and the benchmarks, run
# headless, touching nothing real. Source it.
#
#  - sway on its headless backend (one output to start with; more come from
#    `swaymsg create_output`), drawn by its pixman renderer, so no GPU is
#    needed;
#  - a session bus of its own whose only services are the desktop portal,
#    its wlroots backend (screenshots taken by grim) and its GTK backend (the
#    Access interface, without which the portal offers no screenshots), as
#    XDG_CURRENT_DESKTOP=sway:gnome selects them; nothing else installed on
#    the machine can start on it, and the portal can be stopped for good;
#  - PipeWire, which the portal expects beside it;
#  - input devices of its own: the headless compositor has none, so a
#    virtual pointer (kromlo_virtual_pointer, $KROMLO_VIRTUAL_POINTER) and a
#    virtual keyboard (one `wtype -s` that sleeps for the whole session;
#    keyboards that come and go with each key lose keys) stay for the whole
#    session. `swaymsg seat - cursor ...` moves and presses the pointer,
#    `wtype` types.
#
# sway refuses to run as root. Where the scripts run as root,
# as_session_user runs the script again as the unprivileged system user
# $WAYLAND_USER, from copies of what it needs in a folder of that user's, so
# it need not be able to read the source or build tree.
# shellcheck source=poll.sh
source "$(dirname "${BASH_SOURCE[0]}")/poll.sh"

WAYLAND_USER=nobody
WAYLAND_GROUP=nogroup
WAYLAND_PIDS=()

# as_session_user DIR SCRIPT PROGRAM...: where this shell runs as root, copies
# SCRIPT, this file's folder (as $KROMLO_LIB), the programs, the virtual
# pointer, the output reader ($KROMLO_OUTPUT_COPY) and $FONTCONFIG_FILE into
# DIR/run, hands DIR to $WAYLAND_USER and runs the copied SCRIPT as that user
# with the copied programs as its arguments and KROMLO_WAYLAND_DIR=DIR; returns its status and removes DIR.
# Elsewhere runs SCRIPT as it is. Either way the script's second run finds
# KROMLO_WAYLAND_DIR set.
as_session_user() {
    local dir="$1" script="$2"
    shift 2
    mkdir -p "$dir"
    if [ "$(id -u)" -ne 0 ]; then
        local rc=0
        KROMLO_WAYLAND_DIR="$dir" bash "$script" "$@" || rc=$?
        rm -rf "$dir"
        return "$rc"
    fi
    local run="$dir/run" programs=() p
    mkdir -p "$run/bin"
    cp "$script" "$run/"
    cp -r "$(dirname "${BASH_SOURCE[0]}")" "$run/lib"
    for p in "$@"; do
        cp "$p" "$run/bin/"
        programs+=("$run/bin/$(basename "$p")")
    done
    local fonts=""
    if [ -n "${FONTCONFIG_FILE:-}" ]; then
        cp "$FONTCONFIG_FILE" "$run/fonts.conf"
        fonts="$run/fonts.conf"
    fi
    local pointer="" output_copy=""
    if [ -n "${KROMLO_VIRTUAL_POINTER:-}" ]; then
        cp "$KROMLO_VIRTUAL_POINTER" "$run/bin/"
        pointer="$run/bin/$(basename "$KROMLO_VIRTUAL_POINTER")"
    fi
    if [ -n "${KROMLO_OUTPUT_COPY:-}" ]; then
        cp "$KROMLO_OUTPUT_COPY" "$run/bin/"
        output_copy="$run/bin/$(basename "$KROMLO_OUTPUT_COPY")"
    fi
    chown -R "$WAYLAND_USER:$WAYLAND_GROUP" "$dir"
    local rc=0
    FONTCONFIG_FILE="$fonts" KROMLO_VIRTUAL_POINTER="$pointer" KROMLO_OUTPUT_COPY="$output_copy" \
        KROMLO_WAYLAND_DIR="$dir" \
        KROMLO_LIB="$run/lib" \
        with_own_tmp "$dir" setpriv --reuid="$WAYLAND_USER" --regid="$WAYLAND_GROUP" --clear-groups -- \
        bash "$run/$(basename "$script")" "${programs[@]}" || rc=$?
    rm -rf "$dir"
    return "$rc"
}

# with_own_tmp DIR COMMAND...: runs COMMAND with a /tmp of its own (a fresh
# tmpfs in a mount namespace of its own) in which DIR, a folder of the real
# /tmp, is still there. The portal's wlroots backend has grim write every
# picture to the fixed /tmp/out.png, so two sessions on one machine (tests
# run side by side) would otherwise read and remove each other's pictures.
# Where no mount namespace can be made, COMMAND runs with the shared /tmp.
with_own_tmp() {
    local dir="$1"
    shift
    if ! unshare --mount --propagation private true 2>/dev/null; then
        "$@"
        return
    fi
    # The folder is held open across the new mount and bound back by its
    # descriptor, which the kernel resolves to the folder itself.
    unshare --mount --propagation private bash -c '
        exec 8<"$1" && mount -t tmpfs -o mode=1777 kromlo-tmp /tmp && mkdir -p "$1" &&
            mount --no-canonicalize --bind /proc/self/fd/8 "$1" && exec 8<&- || exit 125
        shift
        exec "$@"' _ "$dir" "$@"
}

# start_wayland_session DIR [WIDTHxHEIGHT]: the desktop described above, its
# files in DIR; exports WAYLAND_DISPLAY, SWAYSOCK, DBUS_SESSION_BUS_ADDRESS and
# a home below DIR. The first output, HEADLESS-1, has the given size (1280x720
# by default) at scale 1. Fails when a piece does not start.
start_wayland_session() {
    local dir="$1"
    session_home "$dir" &&
        session_programs_present &&
        start_sway "$dir" "${2:-1280x720}" &&
        start_session_bus "$dir" &&
        start_pipewire "$dir" &&
        start_portal "$dir" &&
        start_input_devices "$dir" &&
        WAYLAND_SESSION_DIR="$dir"
}

# session_home DIR: a home, configuration, cache and runtime folder below DIR,
# and Qt on Wayland, whatever session this runs in.
session_home() {
    export HOME="$1/home" XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache"
    export XDG_RUNTIME_DIR="$1/runtime" XDG_CURRENT_DESKTOP=sway:gnome XDG_SESSION_TYPE=wayland
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$1/services"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS
    export QT_QPA_PLATFORM=wayland
}

# session_programs_present: every program of the session is installed.
session_programs_present() {
    [ -n "${KROMLO_VIRTUAL_POINTER:-}" ] ||
        { echo "KROMLO_VIRTUAL_POINTER names no helper program" >&2; return 1; }
    local p
    for p in sway swaymsg grim wtype pipewire dbus-daemon /usr/libexec/xdg-desktop-portal \
        /usr/libexec/xdg-desktop-portal-wlr /usr/libexec/xdg-desktop-portal-gtk; do
        command -v "$p" >/dev/null ||
            { echo "$p is missing: tools/lib/common.sh names the packages" >&2; return 1; }
    done
}

# start_sway DIR SIZE: the compositor, with HEADLESS-1 of SIZE; exports
# SWAYSOCK and WAYLAND_DISPLAY once it answers.
start_sway() {
    cat >"$1/sway.conf" <<EOF
output HEADLESS-1 resolution $2 position 0 0 bg #304050 solid_color
default_border none
default_floating_border none
focus_follows_mouse no
EOF
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$1/sway.conf" >"$1/sway.log" 2>&1 &
    WAYLAND_PIDS+=($!)
    poll -t 10 sway_sockets || true # the sockets are checked below
    SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -n1 || true)
    WAYLAND_DISPLAY=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" | head -n1 || true)")
    [ -n "$SWAYSOCK" ] && [ "$WAYLAND_DISPLAY" != . ] ||
        { echo "sway did not start: $(tail -n5 "$1/sway.log")" >&2; return 1; }
    export SWAYSOCK WAYLAND_DISPLAY
    swaymsg -t get_outputs >/dev/null || { echo "sway does not answer" >&2; return 1; }
}

sway_sockets() { # sway's IPC and Wayland sockets are there
    compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null &&
        compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" >/dev/null
}

# start_session_bus DIR: a session bus whose only services are the portal and
# its backends; exports DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
    start_bus "$1" bus session org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.wlr \
        org.freedesktop.impl.portal.desktop.gtk org.freedesktop.impl.portal.PermissionStore || return 1
    export DBUS_SESSION_BUS_ADDRESS="$BUS_ADDRESS"
}

# start_bus DIR NAME TYPE [SERVICE...]: a private D-Bus daemon of TYPE
# (session or system), listening in DIR, on which every client may own, call
# and watch every name; the only services it can start are the SERVICEs, as
# /usr/share/dbus-1/services describes them, copied into DIR/services. Its
# files are DIR/NAME.conf, NAME.log and NAME-address; its process joins
# WAYLAND_PIDS. Sets BUS_ADDRESS.
start_bus() {
    local dir="$1" name="$2" type="$3" s services=""
    shift 3
    for s in "$@"; do
        cp "/usr/share/dbus-1/services/$s.service" "$dir/services/" ||
            { echo "no D-Bus service file for $s" >&2; return 1; }
        services="
  <servicedir>$dir/services</servicedir>"
    done
    cat >"$dir/$name.conf" <<EOF
<busconfig>
  <type>$type</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>$services
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    dbus-daemon --config-file="$dir/$name.conf" --nofork --print-address=3 \
        3>"$dir/$name-address" 2>"$dir/$name.log" &
    WAYLAND_PIDS+=($!)
    poll test -s "$dir/$name-address" || { echo "the $type bus did not start" >&2; return 1; }
    BUS_ADDRESS=$(head -n1 "$dir/$name-address")
}

# bus_pid NAME: the process that owns NAME on the session bus, if any.
bus_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" 2>/dev/null |
        awk '/uint32/ {print $2}'
}

# start_pipewire DIR: PipeWire, which the portal expects beside it; the
# portal's answer below tells whether it was missed.
start_pipewire() {
    pipewire >"$1/pipewire.log" 2>&1 &
    WAYLAND_PIDS+=($!)
    poll test -S "$XDG_RUNTIME_DIR/pipewire-0" || true
}

# start_portal DIR: starts the portal and its backends now, which takes a
# while, and makes sure that it offers screenshots. The wlroots backend of
# Debian 12 (0.7) can miss the portal's first request when it comes while the
# backend starts: it then waits until its bus connection has news again. A
# ping now and then gives it some.
start_portal() {
    dbus-send --session --print-reply --reply-timeout=60000 --dest=org.freedesktop.portal.Desktop \
        /org/freedesktop/portal/desktop org.freedesktop.DBus.Properties.Get \
        string:org.freedesktop.portal.Screenshot string:version >"$1/portal.log" 2>&1 &
    local asking=$! ok=0
    while running "$asking"; do
        dbus-send --session --dest=org.freedesktop.impl.portal.desktop.wlr \
            /org/freedesktop/portal/desktop org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 || true
        sleep 0.2
    done
    wait "$asking" || ok=$?
    [ "$ok" -eq 0 ] ||
        { echo "the portal offers no screenshots: $(cat "$1/portal.log")" >&2; return 1; }
}

# start_input_devices DIR: the virtual pointer and keyboard of the session.
start_input_devices() {
    "$KROMLO_VIRTUAL_POINTER" >"$1/pointer.log" 2>&1 &
    WAYLAND_PIDS+=($!)
    wtype -s 2000000000 >"$1/keyboard.log" 2>&1 &
    WAYLAND_PIDS+=($!)
    poll grep -q ready "$1/pointer.log" ||
        { echo "no virtual pointer: $(cat "$1/pointer.log")" >&2; return 1; }
}

# stop_wayland_session: ends what start_wayland_session started; the portal
# and its backends end with their bus.
stop_wayland_session() {
    local pid
    for pid in "${WAYLAND_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${WAYLAND_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    WAYLAND_PIDS=()
}

# stop_portal: the desktop portal ends, and nothing starts it again: the
# session bus forgets how.
stop_portal() {
    rm -f "$WAYLAND_SESSION_DIR/services/org.freedesktop.portal.Desktop.service"
    dbus-send --session --type=method_call --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.ReloadConfig >/dev/null
    local pid
    pid=$(bus_pid org.freedesktop.portal.Desktop || true)
    [ -n "$pid" ] && kill "$pid"
    poll portal_gone && return 0
    echo "the portal did not stop" >&2
    return 1
}

portal_gone() { # no one owns the portal's name on the session bus
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.portal.Desktop 2>/dev/null |
        grep -q 'boolean false'
}

# wayland_key KEY...: one key or chord each (alt+s, Escape, Down), typed
# through wtype.
wayland_key() {
    local k mods=() args
    for k in "$@"; do
        args=()
        IFS=+ read -r -a mods <<<"$k"
        local key="${mods[-1]}"
        unset 'mods[-1]'
        for m in "${mods[@]}"; do args+=(-M "$m"); done
        args+=(-k "$key")
        for m in "${mods[@]}"; do args+=(-m "$m"); done
        wtype "${args[@]}"
    done
}

# wayland_click X Y [BUTTON]: moves the pointer to (X, Y), logical layout
# pixels that may fall between whole pixels, and clicks BUTTON (1 left, 2
# middle, 3 right), holding it down for 50 ms as a hand does.
wayland_click() {
    local button="button${3:-1}"
    swaymsg -q seat - cursor set "$1" "$2"
    sleep 0.05
    swaymsg -q seat - cursor press "$button"
    sleep 0.05
    swaymsg -q seat - cursor release "$button"
}
