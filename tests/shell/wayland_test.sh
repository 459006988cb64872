#!/usr/bin/env bash
# The window under a private Wayland compositor (weston, its pixman renderer,
# no screen needed), with SDL held to its wayland video driver and no X display
# to fall back to: the window opens full screen, a screenshot of the
# compositor's output (weston-screenshooter) shows the first title screen over
# the whole output, and a termination request closes the window and ends the
# program with status 0, as closing the window does.
#
# weston's headless backend is used when its compositor offers a seat (keyboard
# and pointer); SDL's wayland driver needs one (Debian's SDL 2.26 crashes in its
# video start-up on a compositor without a seat), and where the headless
# backend offers none, as in weston 10, weston's X11 backend on a private Xvfb
# stands in. When neither compositor starts here the test says why and is
# skipped (status 77).
#
#   wayland_test.sh NOTIONEX
set -euo pipefail
program=$1
source "$(dirname "$0")/../../scripts/xvfb_session.sh"
test_session "wayland test" weston weston-info weston-screenshooter Xvfb convert
skip() {
    echo "wayland test: skipped: $*"
    exit 77
}

# The compositor's socket lives in a private runtime directory.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=notionex-test-$$
size=(--width=1280 --height=960)  # 4:3, so the full-screen window shows the picture without bars

# Starts weston with these extra arguments (the kiosk shell shows the one window
# full screen; --debug lets weston-screenshooter in) and waits until a client
# can talk to it; returns 1 when weston ends at its start (the backend does
# not work here). Its log is $work/weston.log. A weston that neither ends nor
# answers within 60 s fails the test: it is there but stuck.
start_weston() {
    weston --socket="$WAYLAND_DISPLAY" --shell=kiosk-shell.so --use-pixman --idle-time=0 --no-config --debug \
        "${size[@]}" "$@" >"$work/weston.log" 2>&1 &
    weston_pid=$!
    pids+=("$weston_pid")
    wait_for 60 eval 'weston-info >"$work/globals.txt" 2>/dev/null || ! kill -0 "$weston_pid" 2>/dev/null' ||
        fail "weston did not answer within 60 s: $(tail -n 3 "$work/weston.log" | tr '\n' ' ')"
    kill -0 "$weston_pid" 2>/dev/null
}
stop_weston() {
    kill "$weston_pid" 2>/dev/null || true
    reap "$weston_pid"
}

if ! start_weston --backend=headless-backend.so; then
    skip "weston's headless backend does not start here: $(tail -n 3 "$work/weston.log" | tr '\n' ' ')"
fi
if grep -q "interface: 'wl_seat'" "$work/globals.txt"; then
    echo "wayland test: weston's headless backend"
else
    stop_weston
    echo "wayland test: weston's headless backend offers no seat, which SDL's wayland driver needs;" \
        "weston's X11 backend on a private Xvfb stands in"
    start_xvfb 1600x1200 || skip "Xvfb does not start here: $(cat "$work/xvfb.log")"
    start_weston --backend=x11-backend.so ||
        skip "weston's X11 backend does not start here: $(tail -n 3 "$work/weston.log" | tr '\n' ' ')"
    grep -q "interface: 'wl_seat'" "$work/globals.txt" || skip "no weston backend here offers a seat"
fi

# The compositor's output now, scaled back to 640 x 350 by taking the centre
# pixel of each screen pixel's area, into $work/now.png.
capture() {
    rm -f "$work/shots"/*.png
    mkdir -p "$work/shots"
    (cd "$work/shots" && weston-screenshooter) >/dev/null 2>&1 || return 1
    local shot
    shot=$(ls "$work/shots"/*.png 2>/dev/null | head -n1)
    [ -n "$shot" ] && convert "$shot" -sample '640x350!' "$work/now.png" 2>/dev/null
}

# What the first title screen shows at a few points of the 640 x 350 picture:
# the blue ground in the corners and beside the box, the grey title band, the
# white box. The top left corner is left out: weston's pointer rests there,
# and once the window has the pointer the screenshot shows its cursor over
# that corner (7 x 7 pixels of the picture).
title_points=("637,2 srgb(0,0,170)" "2,347 srgb(0,0,170)" "637,347 srgb(0,0,170)" "40,200 srgb(0,0,170)"
    "320,100 srgb(85,85,85)" "100,150 srgb(255,255,255)")
# Empty when $work/now.png shows the title screen, else the first point that differs.
title_mismatch() {
    local point got
    for point in "${title_points[@]}"; do
        got=$(convert "$work/now.png" -format "%[pixel:p{${point% *}}]" info: 2>/dev/null)
        [ "$got" = "${point#* }" ] || { echo "${point% *} is $got, not ${point#* }"; return; }
    done
}

# SDL gets the wayland driver only, and no X display to fall back to.
env -u DISPLAY SDL_VIDEODRIVER=wayland NOTIONEX_HOME="$work/home" "$program" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
mismatch="no screenshot taken"
title_shows() { capture && mismatch=$(title_mismatch) && [ -z "$mismatch" ]; }
wait_for 90 eval 'title_shows || ! kill -0 "$app_pid" 2>/dev/null' || true
if ! kill -0 "$app_pid" 2>/dev/null; then
    reap "$app_pid"
    fail "the program ended (status $status) before its window showed: $(head -c 2000 "$work/app.log")"
fi
[ -z "$mismatch" ] || fail "the output never showed the first title screen (pixel $mismatch)"
echo "wayland test: the output shows the window's first title screen"

# SDL turns a termination request into the same quit event as the window's
# close button.
kill -TERM "$app_pid"
wait_for 60 eval '! kill -0 "$app_pid" 2>/dev/null' || fail "the program did not end when asked to close"
reap "$app_pid"
[ "$status" -eq 0 ] || fail "exit status $status after the close: $(cat "$work/app.log")"
echo "wayland test passed"
