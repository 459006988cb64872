#!/usr/bin/env bash
# The real window under Xvfb takes the desktop's clipboard and the mouse wheel:
# text put on the X clipboard (by xclip) is pasted into the Add screen's title
# with Ctrl+V, a text of 5 MB (which xclip hands over in pieces) into its
# description as far as it fits, and saved with Ctrl+S, and the wheel
# (xdotool's buttons 4 and 5) scrolls the list of all ideas. At each step the
# window must show exactly what the headless runner shows after the same input
# (its `paste` and `wheel` lines; its paste is the big text's first 10 KB, more
# than the description holds); the test waits for each screen, never a fixed time.
#
#   window_input_test.sh NOTIONEX NOTIONEX_HEADLESS CRDTOOL CLOSE_WINDOW
set -euo pipefail
program=$1
headless=$2
crdtool=$3
close_window=$4
source "$(dirname "$0")/../../scripts/xvfb_session.sh"
xvfb_session "window input test" 1600x1200 xdotool xclip import convert compare

title='Pasted café idea ☕'  # the cup has no DOS form: it is left out
# 5 MB of numbered words, a line break after every twentieth.
seq 1 550000 | awk '{ printf "word%d%s", $1, (NR % 20 == 0 ? "\n" : " ") }' >"$work/big.txt"
big_start=$(head -c 10000 "$work/big.txt" | sed 's/\\/\\\\/g' | awk '{ printf "%s\\n", $0 }')
home="$work/home"
mkdir -p "$work/shots"
# The data directory is made and seeded on the first start.
"$headless" --dir "$home" /dev/null >/dev/null 2>&1 || true
cp "$home/SAMPLE01.CRD" "$work/original.CRD"

# The same input, headless: Add New (No to another quotation), the title pasted,
# a category typed, Ctrl+S; Continue; Edit, the list of all ideas; the wheel.
cat >"$work/script.txt" <<SCRIPT
key Enter
click 300 140
shot quote
key Right
key Enter
shot add
click 380 140
paste $title
shot pasted
click 330 116
type Business
click 300 200
paste $big_start
shot described
key Ctrl+S
shot saved
click 470 287
click 300 210
shot chooser
click 392 222
shot list
wheel 3
shot wheeled
SCRIPT
# Both runs work on the same path, which the screens show.
cp "$work/original.CRD" "$work/IDEAS.CRD"
"$headless" --dir "$home" --open "$work/IDEAS.CRD" --shots "$work/shots" "$work/script.txt" ||
    [ $? -eq 3 ] || fail "headless run failed"
cp "$work/IDEAS.CRD" "$work/headless.CRD"
cp "$work/original.CRD" "$work/IDEAS.CRD"

NOTIONEX_HOME="$home" "$program" "$work/IDEAS.CRD" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
program_window "$app_pid" "$work/app.log"

capture() {
    import -window "$window" "$work/raw.png" 2>/dev/null &&
        convert "$work/raw.png" -sample '640x350!' "$work/now.png" 2>/dev/null
}
# Waits until the window shows the headless screenshot $1 exactly, or only
# its part $2 (WIDTHxHEIGHT+X+Y) when given.
wait_for_screen() {
    local shot=$work/shots/$1.png part=${2:-640x350+0+0} differing=unknown
    convert "$shot" -crop "$part" +repage "$work/want.png"
    wait_for 60 eval 'capture && convert "$work/now.png" -crop "$part" +repage "$work/part.png" &&
        differing=$(compare -metric AE "$work/part.png" "$work/want.png" null: 2>&1 || true) &&
        [ "${differing%% *}" = "0" ]' || fail "the window never showed the headless $1 screen ($differing pixels differ)"
}
# A click at a pixel of the 640 x 350 screen, wherever the window shows it.
click_at() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --window "$window" $(((2 * $1 + 1) * WIDTH / 1280)) $(((2 * $2 + 1) * HEIGHT / 700)) click "${3:-1}"
}
# The first title screen shows its blue ground once the program takes events;
# the main screen's clock box is white once the title screens are passed.
pixel() {
    capture && convert "$work/now.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null
}
wait_for 60 eval '[ "$(pixel 40 200)" = "0,0,170" ]' || fail "the title screen never showed"
xdotool key --window "$window" space
wait_for 90 eval '[ "$(pixel 300 26)" = "255,255,255" ]' || fail "the main screen's clock never showed"
xdotool key --window "$window" Return

click_at 300 140
# The quotation is chosen afresh: only the question under it must match.
wait_for_screen quote 140x60+430+200
xdotool key --window "$window" Right Return
wait_for_screen add
click_at 380 140
printf '%s' "$title" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
pids+=($!)
wait_for 60 eval '[ "$(xclip -o -selection clipboard 2>/dev/null)" = "$title" ]' ||
    fail "xclip did not take the clipboard"
xdotool key --window "$window" ctrl+v
wait_for_screen pasted
echo "the window pasted the X clipboard"
click_at 330 116
xdotool type --window "$window" Business
click_at 300 200
xclip -quiet -selection clipboard "$work/big.txt" >/dev/null 2>&1 &
pids+=($!)
wait_for 60 eval '[ "$(xclip -o -selection clipboard 2>/dev/null | head -c 12)" = "word1 word2 " ]' ||
    fail "xclip did not take the big text"
xdotool key --window "$window" ctrl+v
# The note under the description counts what did not fit, which differs (the
# window reads the first 64 KB of the clipboard, the runner's paste is 10 KB):
# the screen above it must match.
wait_for_screen described 640x262+0+0
echo "the window pasted a 5 MB text as far as the description holds"
xdotool key --window "$window" ctrl+s
wait_for_screen saved
click_at 470 287
click_at 300 210
wait_for_screen chooser
click_at 392 222
wait_for_screen list
click_at 300 120 5  # the wheel turned one notch down over the list
wait_for_screen wheeled
echo "the wheel scrolled the list"

# Closed as a window manager's close button does: nothing unsaved, so no question.
"$close_window" "$window"
wait_for 60 eval '! kill -0 "$app_pid" 2>/dev/null' || fail "the program did not end when its window was closed"
reap "$app_pid"
"$crdtool" list "$work/IDEAS.CRD" | grep 'Business *Pasted café idea' >/dev/null ||
    fail "the pasted title was not saved: $("$crdtool" list "$work/IDEAS.CRD" | tail -n 2)"
# The lines as stored (export --lines), which tell the wrap's breaks too.
described=$("$crdtool" export --lines "$work/IDEAS.CRD" | grep '"description"' | tail -n 1)
[ "$described" = "$("$crdtool" export --lines "$work/headless.CRD" | grep '"description"' | tail -n 1)" ] ||
    fail "the window saved another description than the headless runner: $described"
# All 35 lines of the description filled (34 line breaks between them).
[ "$(grep -o '\\n' <<<"$described" | wc -l)" -eq 34 ] || fail "the description was not filled: $described"
echo "window input test passed"
