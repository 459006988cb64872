#!/usr/bin/env bash
# The real window under Xvfb: the program starts, takes keys, reaches the exit
# icon and ends with status 0, and its window, scaled back to 640 x 350, shows
# exactly the headless screenshots of the same states (the test waits for each
# to show; it never sleeps a fixed time).
#
#   window_test.sh NOTIONEX NOTIONEX_HEADLESS CLOSE_WINDOW
set -euo pipefail
program=$1
headless=$2
close_window=$3
source "$(dirname "$0")/../../scripts/xvfb_session.sh"
xvfb_session "window test" 1600x1200 xdotool import convert compare

NOTIONEX_HOME="$work/home" "$program" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
program_window "$app_pid" "$work/app.log"

# The window as it is now, scaled back to 640 x 350 by taking the centre pixel of
# each screen pixel's area (the window shows each screen pixel as a block of
# 2 x 2.74 window pixels), into $work/now.png.
capture() {
    import -window "$window" "$work/raw.png" 2>/dev/null &&
        convert "$work/raw.png" -sample '640x350!' "$work/now.png" 2>/dev/null
}
# How many pixels of the window differ from a headless screenshot.
differing_from() {
    capture || { echo unknown; return; }
    compare -metric AE "$work/now.png" "$1" null: 2>&1 || true
}
# Waits (at most 60 s) until the window shows exactly the screenshot $1.
wait_for_screen() {
    local shot=$1 differing=unknown
    wait_for 60 eval 'differing=$(differing_from "$shot"); [ "${differing%% *}" = "0" ]' ||
        fail "the window never showed $(basename "$shot") exactly ($differing pixels differ)"
}
# Waits (at most 60 s) until the program has ended; the reason is the failure.
wait_for_end() {
    wait_for 60 eval '! kill -0 "$app_pid" 2>/dev/null' || fail "$1"
}

# The states the window must reach, taken headless: the main menu after the key
# that ends the clock (no active file: the focus on File Mgr), then with the
# focus moved to the exit icon.
mkdir -p "$work/headless"
printf 'key Enter\nshot menu\nkey Left\nshot exit_focus\n' >"$work/script.txt"
"$headless" --dir "$work/headless" --shots "$work" "$work/script.txt" || [ $? -eq 3 ] || fail "headless run failed"

# Once the first title screen shows (its blue ground), the program is taking
# events.
shows_title() {
    capture && [ "$(convert "$work/now.png" -format '%[fx:int(255*p{40,200}.b)]' info: 2>/dev/null)" = "170" ]
}
# The first title screen waits for the key it asks for; the second passes on its
# own; then the main screen's clock runs: its box is white.
wait_for 60 shows_title || fail "the title screen never showed"
xdotool key --window "$window" space
# The clock's time differs from the headless run's, so only the box is waited
# for.
pixel_is_white() {
    capture && [ "$(convert "$work/now.png" -format '%[fx:int(255*p{300,26}.r)],%[fx:int(255*p{300,26}.g)],%[fx:int(255*p{300,26}.b)]' info: 2>/dev/null)" = "255,255,255" ]
}
wait_for 90 pixel_is_white || fail "the main screen's clock never showed"
xdotool key --window "$window" Return  # ends the clock; the focus goes to File Mgr, which blinks
wait_for_screen "$work/menu.png"
echo "the window shows the headless screenshot exactly"

# Left reaches the exit icon; Enter leaves through the closing screen.
xdotool key --window "$window" Left
wait_for_screen "$work/exit_focus.png"
xdotool key --window "$window" Return
wait_for_end "the program did not end after the exit icon"
reap "$app_pid"
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/app.log")"

# Closing the window ends the program the way the exit path does, with status 0.
NOTIONEX_HOME="$work/home" "$program" >"$work/app2.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
program_window "$app_pid" "$work/app2.log"
wait_for 60 shows_title || fail "the second run never showed its title screen"
# As a window manager's close button does:
"$close_window" "$window"
wait_for_end "the program did not end when its window was closed"
reap "$app_pid"
[ "$status" -eq 0 ] || fail "exit status $status after closing the window"

# Without a display the program says so in two lines and ends with 0.
out=$(DISPLAY= SDL_VIDEODRIVER=x11 "$program" 2>/dev/null) || fail "no-display run did not exit 0"
[ "$out" = "THE SCREEN DRIVER IS NOT PRESENT.
THIS PROGRAM CANNOT CONTINUE." ] || fail "unexpected no-display message: $out"
echo "window test passed"
