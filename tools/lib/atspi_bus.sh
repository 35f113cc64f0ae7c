# The desktop's accessibility bus (AT-SPI), private to an end-to-end test:
# sourced after e2e_x11.sh by a test that runs inside a session bus of its own
# (see run_in_own_session_bus) once its X display is up.

# run_in_own_session_bus "$0" "$@": runs the test again inside a session bus
# of its own, never the machine's; returns in that run.
run_in_own_session_bus() {
    if [ -z "${KROMLO_E2E_OWN_SESSION_BUS:-}" ]; then
        export KROMLO_E2E_OWN_SESSION_BUS=1
        exec dbus-run-session -- bash "$@"
    fi
    unset AT_SPI_BUS_ADDRESS
}

ATSPI_LAUNCHER_PID=""
stop_atspi_bus() {
    [ -n "$ATSPI_LAUNCHER_PID" ] && kill "$ATSPI_LAUNCHER_PID" 2>/dev/null || true
}

# start_atspi_bus: the accessibility bus launcher, on our session bus and our
# display; returns once the bus is there. The caller stops it with
# stop_atspi_bus on its way out.
start_atspi_bus() {
    local launcher="" p
    for p in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
        [ -x "$p" ] && launcher="$p" && break
    done
    [ -n "$launcher" ] || fail "at-spi-bus-launcher not found (package at-spi2-core)"
    "$launcher" --launch-immediately >"$E2E_TMP/launcher.log" 2>&1 &
    ATSPI_LAUNCHER_PID=$!
    poll atspi_bus_up || fail "the accessibility bus did not start: $(cat "$E2E_TMP/launcher.log")"
}

# atspi_bus_up: the accessibility bus has its name on our session bus.
atspi_bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "boolean true"
}
