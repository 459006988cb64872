#!/usr/bin/env bash
# Processor time the window program takes while it waits for the user: 5 s at
# rest on the main screen's clock, then 5 s on the main menu, under Xvfb.
# Prints the share of one core for each and the program's thread count.
#
#   bench/idle_cpu.sh [NOTIONEX]    (default: build/notionex, built as release)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/notionex}
if [ $# -eq 0 ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j"$(nproc)" --target notionex >/dev/null
fi
program=$(realpath "$program")
source scripts/xvfb_session.sh
xvfb_session idle_cpu 1366x768 xdotool import convert

NOTIONEX_HOME="$work/home" "$program" >"$work/app.log" 2>&1 &
app=$!
pids+=($app)
window=$(timeout 20 xdotool search --sync --name '^NOTIONEX$' | head -n1) || fail "no window appeared"

pixel() {
    import -window "$window" "$work/now.png" 2>/dev/null || return 1
    convert "$work/now.png" -filter point -resize '640x350!' \
        -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null
}
# utime + stime of the program in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
measure() {  # measure LABEL
    local before after hz
    hz=$(getconf CLK_TCK)
    before=$(ticks)
    sleep 5
    after=$(ticks)
    awk -v t=$((after - before)) -v hz="$hz" -v label="$1" -v threads="$(ls "/proc/$app/task" | wc -l)" \
        'BEGIN { printf "%-12s %5.2f%% of a core over 5 s, %d thread(s)\n", label, 100 * t / hz / 5, threads }'
}

# The first title screen (its blue ground) waits for a key.
for _ in $(seq 60); do [ "$(pixel 40 200 | cut -d, -f3)" = "170" ] && break; sleep 0.5; done
xdotool key --window "$window" space
for _ in $(seq 120); do [ "$(pixel 300 26)" = "255,255,255" ] && break; sleep 0.5; done
[ "$(pixel 300 26)" = "255,255,255" ] || fail "the main screen's clock never showed"
sleep 1
measure "clock"
xdotool key --window "$window" Return
for _ in $(seq 60); do [ "$(pixel 300 26)" = "85,85,85" ] && break; sleep 0.5; done
sleep 2  # the File Mgr icon's blink
measure "main menu"
