#!/usr/bin/env bash
# On a machine with no display (no DISPLAY, no Wayland, no console graphics)
# the program prints its two lines at once and ends with status 0. It runs with
# a fresh machine's environment: nothing set but the home directory a login
# gives (without one the program stops before it looks for a display; see
# PrivateFiles.WithoutAHomeTheProgramsSaySoAndStop), no video driver forced.
#
#   no_display_test.sh NOTIONEX
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "no-display test: $*" >&2; exit 1; }

[ -e /dev/dri ] && echo "note: this machine has /dev/dri; the console's graphics may open"
mkdir "$work/cwd" "$work/home"
cd "$work/cwd"
# Milliseconds since the epoch.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The program run with `--version` in the same environment, in milliseconds:
# it starts and ends as the run without a display does, but looks for no
# screen, so it is what the machine's load costs the run just then.
bare_start_ms() {
    local start
    start=$(now_ms)
    env -i HOME="$work/home" "$program" --version >/dev/null
    echo $(($(now_ms) - start))
}
# The two lines come at once: at most 400 ms beyond the bare start, which
# leaves out what a loaded machine adds. A wait (a server or a device looked
# for) comes in every run, a busy moment of the machine in few, so the best of
# three runs counts.
extra_allowed_ms=400
# Nothing set; and a driver forced that would open a window nobody sees.
for forced in "" SDL_VIDEODRIVER=offscreen SDL_VIDEODRIVER=dummy SDL_VIDEODRIVER=offscreen,x11; do
    case=${forced:-nothing set}
    best=""
    for _ in 1 2 3; do
        start=$(now_ms)
        status=0
        out=$(timeout 60 env -i HOME="$work/home" $forced "$program" 2>"$work/err") || status=$?
        elapsed_ms=$(($(now_ms) - start))
        [ "$status" -ne 124 ] || fail "$case: the program hung"
        [ "$status" -eq 0 ] || fail "$case: exit status $status: $(cat "$work/err")"
        [ "$out" = "THE SCREEN DRIVER IS NOT PRESENT.
THIS PROGRAM CANNOT CONTINUE." ] || fail "$case: unexpected output: $out"
        bare_ms=$(bare_start_ms)
        extra_ms=$((elapsed_ms - bare_ms))
        if [ -z "$best" ] || [ "$extra_ms" -lt "$best" ]; then
            best=$extra_ms best_line="${elapsed_ms} ms (--version: ${bare_ms} ms)"
        fi
        [ "$best" -lt "$extra_allowed_ms" ] && break
    done
    [ "$best" -lt "$extra_allowed_ms" ] ||
        fail "$case: took ${best} ms more than a bare start at best of three runs: $best_line"
    echo "$case: the two lines in $best_line"
done
# The data directory is not made: nothing runs before the window opens.
[ -z "$(ls -A "$work/cwd")" ] || fail "left files behind: $(ls -A "$work/cwd")"
[ -z "$(ls -A "$work/home")" ] || fail "made in the home directory: $(ls -A "$work/home")"
echo "no-display test passed"
