# Sourced by the scripts that run the window under a private display server:
#   test_session NAME TOOL...
#       checks the tools and makes the work directory $work (removed at exit,
#       with every process whose id is added to the array pids); NAME starts
#       every message of fail.
#   start_xvfb WIDTHxHEIGHT
#       starts Xvfb at that size on the first free display number and exports
#       DISPLAY; returns 1 (the server's words in $work/xvfb.log) when it does
#       not start.
#   xvfb_session NAME WIDTHxHEIGHT TOOL...
#       both, with Xvfb among the tools; a server that does not start fails.
#   wait_for SECONDS COMMAND...
#       from wait_for.sh: COMMAND until it succeeds, for at most SECONDS.
#   program_window PID LOG
#       waits until the program PID has its window and sets $window to the
#       window's id; fails, with the program's LOG, when the program ends first
#       or no window comes.
#   reap PID
#       waits for the process PID, which the script started, and sets $status
#       to its exit status; PID is taken off the list killed at exit, so that
#       its number, free again, is never signalled.
#   fail MESSAGE
#       ends the script with NAME: MESSAGE.
source "$(dirname "${BASH_SOURCE[0]}")/require_tools.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_for.sh"

test_session() {
    session_name=$1
    shift
    require_tools "$@"
    work=$(mktemp -d)
    pids=()
    trap test_session_end EXIT
    # SDL's system libraries (graphics, session bus) keep memory for the life of
    # the process; under the sanitizers that would read as the program's leak.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    # The graphics libraries' shader cache and the window manager's log go to
    # this run's folder, not the home directory, and so do the program's
    # settings and drafts.
    export XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
}

start_xvfb() {
    local size=$1
    # -displayfd: the server takes the first display number no other server
    # holds and writes it once it takes clients. -noreset: an X server resets
    # when its last client leaves and drops a client that connects meanwhile
    # ("cannot open display"); the tests' tools connect and leave all the time,
    # beside a window manager or the program that is connecting just then.
    exec 3>"$work/display"
    Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    local xvfb_pid=$!
    pids+=("$xvfb_pid")
    exec 3>&-
    # The number is written with its line end once the server is ready.
    wait_for 60 eval '[ "$(tail -c 1 "$work/display")" = "" ] && [ -s "$work/display" ] ||
        ! kill -0 "$xvfb_pid" 2>/dev/null' || true
    [ -s "$work/display" ] || return 1
    export DISPLAY=":$(head -n1 "$work/display")"
}

xvfb_session() {
    local name=$1 size=$2
    shift 2
    test_session "$name" Xvfb "$@"
    start_xvfb "$size" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}

program_window() {
    local pid=$1 log=$2
    window=""
    wait_for 60 eval 'window=$(xdotool search --name "^NOTIONEX$" 2>/dev/null | head -n1); [ -n "$window" ] ||
        ! kill -0 "$pid" 2>/dev/null' || true
    [ -n "$window" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared: $(head -c 2000 "$log")"
    fail "no window appeared within 60 s: $(head -c 2000 "$log")"
}

reap() {
    status=0
    wait "$1" || status=$?
    local kept=() pid
    for pid in "${pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
    pids=("${kept[@]}")
}

test_session_end() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}

fail() {
    echo "${session_name:-xvfb}: $*" >&2
    exit 1
}
