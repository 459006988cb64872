#!/usr/bin/env bash
# The window shows even when the window manager drops its first request to be
# shown, as one that starts at the same moment as the program can: the program
# asks again instead of waiting for ever, its first title screen shows, and
# closing the window ends it with status 0.
#
#   window_map_test.sh NOTIONEX DROP_FIRST_MAP CLOSE_WINDOW
set -euo pipefail
program=$1
drop_first_map=$2
close_window=$3
source "$(dirname "$0")/../../scripts/xvfb_session.sh"
xvfb_session "window map test" 1366x768 xdotool xwininfo import convert

"$drop_first_map" >"$work/wm.log" 2>&1 &
wm_pid=$!
pids+=("$wm_pid")
wait_for 60 eval 'grep ready "$work/wm.log" >/dev/null || ! kill -0 "$wm_pid" 2>/dev/null' || true
grep ready "$work/wm.log" >/dev/null || fail "the window manager did not start: $(cat "$work/wm.log")"

NOTIONEX_HOME="$work/home" "$program" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
program_window "$app_pid" "$work/app.log"
wait_for 60 eval 'grep dropped "$work/wm.log" >/dev/null' ||
    fail "the window never asked to be shown: $(cat "$work/wm.log")"

# The first title screen (its blue ground) once the window is on the screen.
title_shows() {
    import -window "$window" "$work/raw.png" 2>/dev/null &&
        [ "$(convert "$work/raw.png" -sample '640x350!' -format '%[fx:int(255*p{40,200}.b)]' info: 2>/dev/null)" = "170" ]
}
wait_for 60 title_shows ||
    fail "the window never showed after its first map request was dropped ($(xwininfo -id "$window" 2>/dev/null |
        grep 'Map State' | tr -s ' '))"
echo "the window shows though its first map request was dropped"

"$close_window" "$window"
wait_for 60 eval '! kill -0 "$app_pid" 2>/dev/null' || fail "the program did not end when its window was closed"
reap "$app_pid"
[ "$status" -eq 0 ] || fail "exit status $status after closing the window: $(cat "$work/app.log")"
echo "window map test passed"
