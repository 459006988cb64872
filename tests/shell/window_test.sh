#!/usr/bin/env bash
# The real window under Xvfb: the program starts, takes keys, reaches the exit
# icon and ends with status 0, and a screenshot of its window, scaled back to
# 640 x 350, matches the headless screenshot of the same state.
#
#   window_test.sh NOTIONEX NOTIONEX_HEADLESS CLOSE_WINDOW
set -euo pipefail
program=$1
headless=$2
close_window=$3
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "window test: $*" >&2; exit 1; }

for tool in Xvfb xdotool import convert compare; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

# A private X server on the first free display number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
# The system's graphics and session-bus libraries that SDL loads keep memory for
# the life of the process; under the sanitizers that would read as our leak. The
# program's own code runs leak-checked in the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

NOTIONEX_HOME="$work/home" SDL_VIDEODRIVER=x11 "$program" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --name '^NOTIONEX$' | head -n1) || fail "no window appeared"

# The design pixel (x, y) of the window as it is now, as "r,g,b".
pixel() {
    import -window "$window" "$work/now.png" 2>/dev/null || return 1
    convert "$work/now.png" -filter point -resize '640x350!' -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null
}
# The two title screens pass on their own; then the main screen's clock runs:
# its box is white on the blue background.
for _ in $(seq 120); do
    [ "$(pixel 300 26)" = "255,255,255" ] && [ "$(pixel 5 5)" = "0,0,170" ] && break
    sleep 0.5
done
[ "$(pixel 300 26)" = "255,255,255" ] || fail "the main screen's clock never showed"
xdotool key --window "$window" Return  # ends the clock; the focus goes to File Mgr
for _ in $(seq 60); do
    [ "$(pixel 300 26)" = "85,85,85" ] && break  # the clock box is gone
    sleep 0.5
done
sleep 1.5  # the File Mgr icon's blink
import -window "$window" "$work/window.png"

# The same state headless: no active file, the clock ended by Enter.
mkdir -p "$work/headless"
printf 'key Enter\nshot menu\n' >"$work/script.txt"
"$headless" --dir "$work/headless" --shots "$work" "$work/script.txt" || [ $? -eq 3 ] || fail "headless run failed"

convert "$work/window.png" -filter point -resize '640x350!' "$work/window-scaled.png"
differing=$(compare -metric AE "$work/window-scaled.png" "$work/menu.png" null: 2>&1 || true)
echo "pixels differing from the headless screenshot: $differing"
[ "${differing%% *}" -le 224 ] 2>/dev/null || fail "the window does not match the headless screenshot ($differing pixels differ)"

# Left reaches the exit icon; Enter leaves through the closing screen.
xdotool key --window "$window" Left
sleep 0.3
xdotool key --window "$window" Return
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end after the exit icon"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/app.log")"

# Closing the window ends the program the way the exit path does, with status 0.
NOTIONEX_HOME="$work/home" SDL_VIDEODRIVER=x11 "$program" >"$work/app2.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --name '^NOTIONEX$' | head -n1) || fail "no window appeared the second time"
sleep 1
# As a window manager's close button does:
"$close_window" "$window"
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end when its window was closed"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "exit status $status after closing the window"

# Without a display the program says so in two lines and ends with 0.
out=$(DISPLAY= SDL_VIDEODRIVER=x11 "$program" 2>/dev/null) || fail "no-display run did not exit 0"
[ "$out" = "THE SCREEN DRIVER IS NOT PRESENT.
THIS PROGRAM CANNOT CONTINUE." ] || fail "unexpected no-display message: $out"
echo "window test passed"
