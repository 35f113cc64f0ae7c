# The one bounded wait of the scripts. Source it.

# poll [-t SECONDS] COMMAND...: runs COMMAND every 50 ms until it succeeds,
# for up to SECONDS, whole seconds (5 unless given, or $POLL_SECONDS where
# set); returns 1 when it never did. COMMAND runs in this shell, so it may set variables for
# the caller's message and end the script where waiting on is pointless.
poll() {
    local seconds=${POLL_SECONDS:-5}
    if [ "$1" = -t ]; then
        seconds=$2
        shift 2
    fi
    for _ in $(seq $((seconds * 20))); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# running PID: the process still runs; ended PID: it does not.
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! running "$1"; }
