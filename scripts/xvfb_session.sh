# Sourced by the scripts that run the window under a private X server:
#   xvfb_session NAME WIDTHxHEIGHT TOOL...
# checks the tools, makes the work directory $work (removed at exit, with every
# process whose id is added to the array pids), starts Xvfb at that size on the
# first free display number and exports DISPLAY. fail MESSAGE ends the script.
source "$(dirname "${BASH_SOURCE[0]}")/require_tools.sh"
xvfb_session() {
    session_name=$1
    local size=$2
    shift 2
    require_tools Xvfb "$@"
    work=$(mktemp -d)
    pids=()
    trap xvfb_session_end EXIT
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
    # SDL's system libraries (graphics, session bus) keep memory for the life of
    # the process; under the sanitizers that would read as the program's leak.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    # The graphics libraries' shader cache and the window manager's log go to
    # this run's folder, not the home directory, and so do the program's
    # settings and drafts.
    export XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
}

xvfb_session_end() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}

fail() {
    echo "${session_name:-xvfb}: $*" >&2
    exit 1
}
