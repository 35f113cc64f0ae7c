# A private GNOME desktop on Wayland for the end-to-end tests, run headless,
# touching nothing real. Source it; it must run as an unprivileged user
# (gnome-shell misbehaves as root: as_session_user of wayland.sh).
#
#  - gnome-shell --headless on one virtual monitor, drawn with llvmpipe;
#  - a private system bus (the shell wants one; nothing serves on it) and a
#    private session bus whose only services are the desktop portal, its
#    GNOME backend, the permission store and dconf;
#  - PipeWire (mutter's screen-cast stream, which the remote-desktop input
#    needs) and the accessibility bus;
#  - tests/e2e/gnome_driver.py as a coprocess (GNOME_IN, GNOME_OUT): input
#    through mutter's remote-desktop API, pixels, windows, the picked color.
#
# Started in named steps, each with its own deadline; the shell sometimes
# hangs while it starts (its bus name owned, nothing answering), and is then
# started again. The buses, PipeWire and the session's other processes are
# wayland.sh's, and stop with stop_wayland_session.
# shellcheck source=wayland.sh
source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"

GNOME_SHELL_PID=""

gnome_step() { # NAME: printed, so a failure tells where it stopped
    GNOME_STEP="$1"
    echo "gnome session: $1" >&2
}

gnome_shell_answers() {
    gdbus call --session -t 2 --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell ShellVersion >/dev/null 2>&1
}

# gnome_start_shell SIZE: starts the shell, waits up to 20 s for it to answer.
# Its own loop, not poll: each question can take the 2 s of its time-out, and
# the 20 s are what the restarts below count on.
gnome_start_shell() {
    local size="$1" i
    # With the session's own variables alone: some of a build machine's
    # (a toolchain's library paths, for one) make the shell crash at start.
    env -i PATH=/usr/bin:/bin HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" \
        XDG_CACHE_HOME="$XDG_CACHE_HOME" XDG_DATA_HOME="$XDG_DATA_HOME" \
        XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" XDG_CURRENT_DESKTOP="$XDG_CURRENT_DESKTOP" \
        XDG_SESSION_TYPE="$XDG_SESSION_TYPE" DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
        DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SYSTEM_BUS_ADDRESS" \
        gnome-shell --headless --wayland --no-x11 --virtual-monitor "$size" \
        >>"$GNOME_DIR/shell.log" 2>&1 &
    GNOME_SHELL_PID=$!
    for i in $(seq 40); do
        gnome_shell_answers && return 0
        kill -0 "$GNOME_SHELL_PID" 2>/dev/null || return 1
        sleep 0.5
    done
    return 1
}

# gnome_stop_shell: the shell and every process it forked.
gnome_stop_shell() {
    [ -n "$GNOME_SHELL_PID" ] || return 0
    local kids
    kids=$(pgrep -P "$GNOME_SHELL_PID" || true)
    kill "$GNOME_SHELL_PID" $kids 2>/dev/null || true
    sleep 0.5
    kill -9 "$GNOME_SHELL_PID" $kids 2>/dev/null || true
    wait "$GNOME_SHELL_PID" 2>/dev/null || true
    GNOME_SHELL_PID=""
}

# start_gnome_session DIR DRIVER [WIDTHxHEIGHT] [SCALE]: the desktop above,
# its files in DIR, driven by DRIVER (gnome_driver.py). Exports
# DBUS_SESSION_BUS_ADDRESS, WAYLAND_DISPLAY and a home below DIR. The
# screenshot permission of unsandboxed programs is granted.
start_gnome_session() {
    GNOME_DIR="$1"
    local dir="$1" driver="$2" size="${3:-1920x1080}" scale="${4:-1}" i
    export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache"
    export XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/runtime"
    export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome
    mkdir -p "$HOME/Pictures" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" \
        "$XDG_RUNTIME_DIR" "$dir/services"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
    for p in gnome-shell gdbus dbus-daemon pipewire /usr/libexec/xdg-desktop-portal \
        /usr/libexec/xdg-desktop-portal-gnome /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
        command -v "$p" >/dev/null ||
            { echo "$p is missing: tools/lib/common.sh names the packages" >&2; return 1; }
    done

    gnome_step "buses"
    start_bus "$dir" system-bus system || return 1
    export DBUS_SYSTEM_BUS_ADDRESS="$BUS_ADDRESS"
    start_bus "$dir" session-bus session org.freedesktop.portal.Desktop \
        org.freedesktop.impl.portal.desktop.gnome org.freedesktop.impl.portal.PermissionStore \
        ca.desrt.dconf || return 1
    export DBUS_SESSION_BUS_ADDRESS="$BUS_ADDRESS"

    gnome_step "pipewire and the accessibility bus"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/atspi.log" 2>&1 &
    WAYLAND_PIDS+=($!)
    start_pipewire "$dir"

    if [ "$scale" != 1 ]; then
        gnome_step "scale $scale"
        gsettings set org.gnome.desktop.interface scaling-factor "$scale"
    fi

    gnome_step "shell"
    for i in 1 2 3; do
        gnome_start_shell "$size" && break
        echo "gnome session: the shell did not answer (try $i), starting it again" >&2
        gnome_stop_shell
    done
    gnome_shell_answers || { echo "the shell did not start: $(tail -n5 "$dir/shell.log")" >&2; return 1; }
    WAYLAND_DISPLAY=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" | head -n1 || true)")
    [ "$WAYLAND_DISPLAY" != . ] || { echo "the shell offers no Wayland display" >&2; return 1; }
    export WAYLAND_DISPLAY
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.UpdateActivationEnvironment \
        "{'WAYLAND_DISPLAY': '$WAYLAND_DISPLAY', 'XDG_CURRENT_DESKTOP': 'GNOME', 'XDG_SESSION_TYPE': 'wayland', 'DBUS_SYSTEM_BUS_ADDRESS': '$DBUS_SYSTEM_BUS_ADDRESS'}" >/dev/null

    gnome_step "portal"
    gdbus call --session -t 60 --dest org.freedesktop.portal.Desktop \
        --object-path /org/freedesktop/portal/desktop --method org.freedesktop.DBus.Properties.Get \
        org.freedesktop.portal.Screenshot version >"$dir/portal.log" 2>&1 ||
        { echo "the portal offers no screenshots: $(cat "$dir/portal.log")" >&2; return 1; }
    gnome_permission yes

    gnome_step "input"
    local lib
    lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd) # pattern.py, which the driver imports
    coproc GNOME_DRIVER { PYTHONPATH="$lib" exec /usr/bin/python3 "$driver" 2>"$dir/driver.log"; }
    WAYLAND_PIDS+=($GNOME_DRIVER_PID)
    GNOME_IN=${GNOME_DRIVER[1]}
    GNOME_OUT=${GNOME_DRIVER[0]}
    local ready=""
    read -r -t 20 ready <&"$GNOME_OUT" || true
    [ "$ready" = ready ] || { echo "the input driver did not start: $(cat "$dir/driver.log")" >&2; return 1; }
    # The shell starts in its overview, where no window gets the keys.
    gnome key esc >/dev/null
    poll -t 4 gnome_overview_shut || true # the tests check it where it matters
    gnome_step "ready"
}

# gnome COMMAND...: one command of gnome_driver.py; prints its answer.
gnome() {
    local answer=""
    echo "$*" >&"$GNOME_IN"
    read -r -t 20 answer <&"$GNOME_OUT" || answer="error: no answer"
    echo "$answer"
}

gnome_overview_shut() { # the shell's overview does not show
    [ "$(gnome overview)" = false ]
}

# gnome_permission yes|no: the screenshot permission of unsandboxed programs
# in the permission store.
gnome_permission() {
    gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
        --object-path /org/freedesktop/impl/portal/PermissionStore \
        --method org.freedesktop.impl.portal.PermissionStore.SetPermission \
        screenshot true screenshot "" "['$1']" >/dev/null
}

# gnome_permission_removed: no screenshot permission stored, so the portal
# asks the user at the next request.
gnome_permission_removed() {
    gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
        --object-path /org/freedesktop/impl/portal/PermissionStore \
        --method org.freedesktop.impl.portal.PermissionStore.DeletePermission \
        screenshot screenshot "" >/dev/null
}

# gnome_permission_is yes|no: the stored screenshot permission.
gnome_permission_is() {
    gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
        --object-path /org/freedesktop/impl/portal/PermissionStore \
        --method org.freedesktop.impl.portal.PermissionStore.Lookup screenshot screenshot |
        grep -qF "{'': ['$1']}"
}

# stop_gnome_session: the shell, the driver, the buses, and whatever the bus
# started (by the PIDs that the bus names).
stop_gnome_session() {
    local pid name started=()
    for name in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.gnome \
        org.freedesktop.impl.portal.PermissionStore ca.desrt.dconf org.a11y.Bus; do
        pid=$(bus_pid "$name" || true)
        [ -n "$pid" ] && started+=("$pid")
    done
    gnome_stop_shell
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    stop_wayland_session
}
