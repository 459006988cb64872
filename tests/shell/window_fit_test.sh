#!/usr/bin/env bash
# The window on a 1366 x 768 laptop screen with a window manager under Xvfb: it
# opens with its frame inside the screen and with its icon, F11 and Alt+Enter switch between
# the window and the full screen, and Alt+Enter never acts as Enter: the
# clock keeps running and the focused icon is not chosen.
#
#   window_fit_test.sh NOTIONEX
set -euo pipefail
program=$1
source "$(dirname "$0")/../../scripts/xvfb_session.sh"
xvfb_session "window fit test" 1366x768 openbox xdotool xprop xwininfo import convert compare
openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
pids+=("$openbox_pid")
# The window manager is ready once it has published the desktop's work area and
# named its check window; the program starts only then.
wm_ready() {
    xprop -root _NET_WORKAREA 2>/dev/null | grep ' = ' >/dev/null &&
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep 'window id' >/dev/null
}
wait_for 60 eval 'wm_ready || ! kill -0 "$openbox_pid" 2>/dev/null'
kill -0 "$openbox_pid" 2>/dev/null || fail "openbox ended at its start: $(cat "$work/openbox.log")"
wm_ready || fail "openbox did not take the screen within 60 s: $(cat "$work/openbox.log")"

NOTIONEX_HOME="$work/home" "$program" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
program_window "$app_pid" "$work/app.log"

# "x y width height" of the window's picture area on the screen.
client() {
    xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
# "left right top bottom" of the frame the window manager put around it.
frame() {
    xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,
}
fullscreen() { xprop -id "$window" _NET_WM_STATE | grep _NET_WM_STATE_FULLSCREEN >/dev/null; }
# The frame and the picture area lie inside the screen, and the picture area is 4:3.
fits() {
    local x y w h l r t b
    read -r x y w h <<<"$(client)"
    read -r l r t b <<<"$(frame)"
    [ -n "$b" ] && [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] &&
        [ $((x + w + r)) -le 1366 ] && [ $((y + h + b)) -le 768 ] &&
        [ $((w * 3 - h * 4)) -le 4 ] && [ $((h * 4 - w * 3)) -le 4 ]
}
# The screen pixel (x, y) as "r,g,b": the 4:3 picture is cut out of the
# window (full screen adds bars beside it) and scaled back to 640 x 350.
shot() {
    import -window "$window" "$work/raw.png" 2>/dev/null || return 1
    local w h pw ph
    read -r w h <<<"$(identify -format '%w %h' "$work/raw.png")"
    pw=$w ph=$((w * 3 / 4))
    [ "$ph" -gt "$h" ] && ph=$h pw=$((h * 4 / 3))
    convert "$work/raw.png" -gravity center -crop "${pw}x${ph}+0+0" +repage -filter point -resize '640x350!' "$1"
}
pixel() {
    shot "$work/now.png" || return 1
    convert "$work/now.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}
clock_shows() { [ "$(pixel 300 26)" = "255,255,255" ] && [ "$(pixel 5 5)" = "0,0,170" ]; }
clock_gone() { [ "$(pixel 300 26)" = "85,85,85" ]; }
# A digest of the clock's digits as the screen shows them now.
clock_digits() {
    shot "$work/now.png" || return 1
    convert "$work/now.png" -crop 84x12+262+25 +repage rgb:- | md5sum | cut -d' ' -f1
}
# The clock shows a time other than `$1`: it is still running.
clock_moved_from() { clock_shows && [ "$(clock_digits)" != "$1" ]; }
# The screen stays the same in every shot taken, one after another, over
# half a second, longer than an icon's blink takes to turn back: what was
# drawing (a blink, a redraw after a resize) is done.
steady() {
    shot "$work/steady-a.png" || return 1
    local until=$(($(date +%s%N) + 500000000))
    while [ "$(date +%s%N)" -lt "$until" ]; do
        shot "$work/steady-b.png" || return 1
        [ "$(compare -metric AE "$work/steady-a.png" "$work/steady-b.png" null: 2>&1 || true)" = "0" ] || return 1
    done
}
# The screen differs from the picture `$1`.
differs_from() {
    shot "$work/now.png" || return 1
    [ "$(compare -metric AE "$1" "$work/now.png" null: 2>&1 || true)" != "0" ]
}

wait_for 60 fits || fail "the window does not fit the 1366x768 screen: $(client), frame $(frame); $(cat "$work/openbox.log")"
read -r _ _ opened_w opened_h <<<"$(client)"
echo "opened at ${opened_w}x${opened_h}, frame $(frame)"
xprop -id "$window" _NET_WM_ICON | grep 'Icon (128 x 128)' >/dev/null || fail "the window has no icon"
# The first title screen (its blue ground) waits for a key.
title_shows() { [ "$(pixel 40 200 | cut -d, -f3)" = "170" ]; }
wait_for 60 title_shows || fail "the title screen never showed"
xdotool key --window "$window" space
wait_for 60 clock_shows || fail "the main screen's clock never showed"

# Alt+Enter on the clock: the full screen, and the clock goes on.
xdotool key --window "$window" alt+Return
wait_for 60 fullscreen || fail "Alt+Enter did not switch to the full screen"
wait_for 60 eval '[ "$(client)" = "0 0 1366 768" ]' || fail "full screen is $(client)"
wait_for 60 clock_shows || fail "Alt+Enter ended the clock as a key would"
before=$(clock_digits)
wait_for 60 clock_moved_from "$before" || fail "Alt+Enter stopped the clock as a key would"

# Enter ends the clock; the focus is on File Mgr (no file is active).
xdotool key --window "$window" Return
wait_for 60 clock_gone || fail "Enter did not end the clock"
wait_for 60 steady || fail "the menu never settled after the File Mgr icon's blink"
shot "$work/menu-full.png"

# Alt+Enter on the menu: back to the window; File Mgr is not chosen. Scaling
# a window narrower than 1024 back to 640 x 350 loses some thin lines (about
# 1% of the pixels); the file manager's screen would change nearly all.
same_screen=11200
xdotool key --window "$window" alt+Return
wait_for 60 eval '! fullscreen' || fail "Alt+Enter did not leave the full screen"
wait_for 60 fits || fail "the window back from full screen does not fit: $(client)"
wait_for 60 steady || fail "the window never settled after leaving the full screen"
shot "$work/menu-window.png"
differing=$(compare -metric AE "$work/menu-full.png" "$work/menu-window.png" null: 2>&1 || true)
[ "${differing%% *}" -le "$same_screen" ] 2>/dev/null ||
    fail "the screen changed after Alt+Enter on the menu ($differing pixels differ): the focused icon was chosen"

# F11 toggles the same way, both ways.
xdotool key --window "$window" F11
wait_for 60 fullscreen || fail "F11 did not switch to the full screen"
wait_for 60 eval '[ "$(client)" = "0 0 1366 768" ]' || fail "full screen is $(client)"
xdotool key --window "$window" F11
wait_for 60 eval '! fullscreen' || fail "F11 did not leave the full screen"
wait_for 60 eval '[ "$(client | cut -d" " -f3-)" = "$opened_w $opened_h" ]' ||
    fail "the window came back at $(client), not ${opened_w}x${opened_h}"
wait_for 60 steady || fail "the window never settled after F11"
shot "$work/menu-again.png"
differing=$(compare -metric AE "$work/menu-window.png" "$work/menu-again.png" null: 2>&1 || true)
[ "${differing%% *}" -le "$same_screen" ] 2>/dev/null || fail "F11 changed the screen ($differing pixels differ)"

# Left reaches the exit icon; Enter leaves with status 0.
xdotool key --window "$window" Left
wait_for 60 differs_from "$work/menu-again.png" || fail "Left did not move the focus"
xdotool key --window "$window" Return
wait_for 60 eval '! kill -0 "$app_pid" 2>/dev/null' || fail "the program did not end after the exit icon"
reap "$app_pid"
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/app.log")"
echo "window fit test passed"
