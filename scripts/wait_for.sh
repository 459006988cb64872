# Sourced by the test scripts:
#   wait_for SECONDS COMMAND...
#       runs COMMAND, five times a second, until it succeeds; returns 1 when
#       SECONDS have passed without. The bound is time, not tries, so a slow
#       command on a loaded machine does not stretch it.
wait_for() {
    local until=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -le "$until" ] || return 1
        sleep 0.2
    done
}
