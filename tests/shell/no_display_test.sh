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
# Nothing set; and a driver forced that would open a window nobody sees.
for forced in "" SDL_VIDEODRIVER=offscreen SDL_VIDEODRIVER=dummy SDL_VIDEODRIVER=offscreen,x11; do
    start=$(date +%s%N)
    status=0
    out=$(timeout 10 env -i HOME="$work/home" $forced "$program" 2>"$work/err") || status=$?
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    case=${forced:-nothing set}
    [ "$status" -ne 124 ] || fail "$case: the program hung"
    [ "$status" -eq 0 ] || fail "$case: exit status $status: $(cat "$work/err")"
    [ "$out" = "THE SCREEN DRIVER IS NOT PRESENT.
THIS PROGRAM CANNOT CONTINUE." ] || fail "$case: unexpected output: $out"
    [ "$elapsed_ms" -lt 500 ] || fail "$case: took ${elapsed_ms} ms"
    echo "$case: the two lines in ${elapsed_ms} ms"
done
# The data directory is not made: nothing runs before the window opens.
[ -z "$(ls -A "$work/cwd")" ] || fail "left files behind: $(ls -A "$work/cwd")"
[ -z "$(ls -A "$work/home")" ] || fail "made in the home directory: $(ls -A "$work/home")"
echo "no-display test passed"
