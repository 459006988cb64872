#!/usr/bin/env bash
# Two machines that keep one data directory in Syncthing, made here as two
# Syncthing instances on this machine only: each listens on 127.0.0.1 (its
# GUI and REST API too), with global and local discovery, relays, NAT and
# usage reporting off, and shares one folder, the data directory, with
# conflict copies on (maxConflicts left at its default, 10). While one has the
# other paused (through the REST API, with the API key from its config.xml),
# an idea is added on each: with notionex-headless on one, with crdtool on the
# other. Resumed, Syncthing leaves a conflict copy of the idea file; the
# program, opening the file, offers to merge it, and Merge now gives both
# machines every idea once, the copy gone to the trash folder.
#
# Every wait is bounded, and all of them together by 110 s (a run takes about
# 6 s); the instances are stopped by their pids however the test ends. HOME
# and every folder of Syncthing's lie in the test's own temporary folder. Without
# syncthing the test says why and is skipped, or fails under CI (CI=true).
#
# Usage: syncthing_round_trip.sh NOTIONEX_HEADLESS CRDTOOL
set -euo pipefail

headless=$1 crdtool=$2

if ! command -v syncthing >/dev/null 2>&1; then
    echo "syncthing_round_trip: syncthing is not installed (Debian package syncthing; scripts/install-deps.sh --test installs it)" >&2
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi
if ! command -v curl >/dev/null 2>&1; then
    echo "syncthing_round_trip: curl is not installed (Debian package curl), which talks to Syncthing's REST API" >&2
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi

work=$(mktemp -d)
pids=()
stop_instances() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        # Bounded: an instance that does not stop within 10 s is killed.
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    pids=()
}
finish() {
    stop_instances
    rm -rf "$work"
}
trap finish EXIT

fail() {
    echo "syncthing_round_trip: $*" >&2
    for side in a b; do
        [ -f "$work/$side.log" ] && { echo "--- the log of instance $side (its end):" >&2; tail -n 30 "$work/$side.log" >&2; }
    done
    exit 1
}

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_STATE_HOME=$work/home/.local/state
export STNOUPGRADE=1 STNORESTART=1
mkdir -p "$HOME"

# Free ports on 127.0.0.1: one whose connection is refused has no listener.
used_ports=" "
free_port() {
    local port
    for _ in $(seq 200); do
        port=$((20000 + RANDOM % 40000))
        case $used_ports in *" $port "*) continue ;; esac
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            used_ports+="$port "
            echo "$port"
            return
        fi
    done
    fail "no free port found on 127.0.0.1"
}

# The whole run is bounded too: no wait goes past this.
deadline=$((SECONDS + 110))

# Waits up to $1 seconds (and never past the deadline) for the command after
# it to succeed.
wait_for() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    [ "$end" -le "$deadline" ] || end=$deadline
    while ! "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.25
    done
}

declare -A id key gui listen data
for side in a b; do
    home=$work/st-$side
    syncthing generate --home="$home" --no-default-folder >"$work/$side.generate" 2>&1 ||
        fail "syncthing generate failed: $(cat "$work/$side.generate")"
    id[$side]=$(sed -n 's/.*<device id="\([A-Z0-9-]*\)".*/\1/p' "$home/config.xml" | head -n 1)
    key[$side]=$(sed -n 's/.*<apikey>\(.*\)<\/apikey>.*/\1/p' "$home/config.xml")
    [ -n "${id[$side]}" ] && [ -n "${key[$side]}" ] || fail "no device id or API key in $home/config.xml"
    gui[$side]=$(free_port)
    listen[$side]=$(free_port)
    data[$side]=$work/$side/NOTIONEX
    mkdir -p "${data[$side]}"
done

# The configuration of each: this machine only, the one folder shared with
# the other device at its address here, rescanned every second.
for side in a b; do
    other=$([ "$side" = a ] && echo b || echo a)
    cat >"$work/st-$side/config.xml" <<EOF
<configuration version="36">
    <folder id="notionex" label="NOTIONEX" path="${data[$side]}" type="sendreceive" rescanIntervalS="1" fsWatcherEnabled="false">
        <device id="${id[a]}"></device>
        <device id="${id[b]}"></device>
        <!-- Syncthing's default for a new folder, spelled out: a folder
             element read without it would have 0, which turns conflict
             copies off (one side's version then silently wins). -->
        <maxConflicts>10</maxConflicts>
    </folder>
    <device id="${id[$side]}" name="$side" compression="metadata">
        <address>dynamic</address>
    </device>
    <device id="${id[$other]}" name="$other" compression="metadata">
        <address>tcp://127.0.0.1:${listen[$other]}</address>
    </device>
    <gui enabled="true" tls="false">
        <address>127.0.0.1:${gui[$side]}</address>
        <apikey>${key[$side]}</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:${listen[$side]}</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <urAccepted>-1</urAccepted>
        <crashReportingEnabled>false</crashReportingEnabled>
        <startBrowser>false</startBrowser>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <reconnectionIntervalS>1</reconnectionIntervalS>
    </options>
</configuration>
EOF
done

rest() { # SIDE METHOD PATH
    curl -sf --max-time 5 -X "$2" -H "X-API-Key: ${key[$1]}" "http://127.0.0.1:${gui[$1]}$3"
}
for side in a b; do
    syncthing serve --home="$work/st-$side" --no-browser --no-restart --no-upgrade \
        --logfile="$work/$side.log" >/dev/null 2>&1 &
    pids+=($!)
done
for side in a b; do
    wait_for 30 rest "$side" GET /rest/system/ping >/dev/null || fail "instance $side did not answer on 127.0.0.1:${gui[$side]}"
done
# Whether a's connection to b is up (the "connected" line of b's entry).
connected() {
    rest a GET /rest/system/connections | sed -n "/\"${id[b]}\"/,/}/p" | grep -q '"connected": true'
}
wait_for 45 connected || fail "the two instances did not connect (a: ${id[a]}, b: ${id[b]}): $(rest a GET /rest/system/connections)"

# The program's own files, the samples and the ignore file, made by its first
# start on a, and the idea file both start with, made there too and carried
# to b.
run_headless() { # SIDE SCRIPT [ARGS]
    local side=$1 script=$work/$1.script
    shift
    printf '%b' "$1" >"$script"
    shift
    "$headless" --dir "${data[$side]}" --clock "2027-01-03 21:12:23" "$@" -- "$script"
}
run_headless a 'key Enter\nchoose "EXIT  "\n' >/dev/null || fail "the program did not start on a"
cat >"$work/start.json" <<'EOF'
[{"weekday": "Sunday", "day": 3, "month": "January", "year": 2027, "title": "Kept on both", "category": "Sync"}]
EOF
"$crdtool" import "${data[a]}/IDEAS.CRD" --from "$work/start.json" >/dev/null
# (The program's ignore file keeps its own files on a, where it writes them.)
in_step() { cmp -s "${data[a]}/IDEAS.CRD" "${data[b]}/IDEAS.CRD"; }
wait_for 45 in_step || fail "b did not get IDEAS.CRD: it holds $(ls -A "${data[b]}")"

# Apart: a pauses b. An idea added on each side, each side rescanned.
rest a POST "/rest/system/pause?device=${id[b]}" >/dev/null || fail "a could not pause b"
not_connected() { ! connected; }
wait_for 15 not_connected || fail "b stayed connected to a"
run_headless a 'key Enter\nchoose ADD A NEW IDEA\nkey Right\nkey Enter\nchoose Category\ntype Sync\nchoose IDEA_TITLE\ntype Added on a by the program\nchoose ADD IDEA\nchoose Continue\nkey Enter\nchoose "EXIT  "\n' \
    --open "${data[a]}/IDEAS.CRD" >/dev/null || fail "the program did not add its idea on a"
cat >"$work/b.json" <<'EOF'
[{"weekday": "Sunday", "day": 3, "month": "January", "year": 2027, "title": "Added on b by crdtool", "category": "Sync"}]
EOF
sleep 1.1 # a later time of change on b
"$crdtool" import "${data[b]}/IDEAS.CRD" --from "$work/b.json" >/dev/null
for side in a b; do
    rest "$side" POST /rest/db/scan?folder=notionex >/dev/null || fail "$side could not rescan its folder"
done

# Together again: a conflict copy of the idea file, within 60 s, on both.
rest a POST "/rest/system/resume?device=${id[b]}" >/dev/null || fail "a could not resume b"
conflict_on() { compgen -G "${data[$1]}/IDEAS.sync-conflict-*.CRD" >/dev/null; }
conflict_on_both() { conflict_on a && conflict_on b; }
wait_for 60 conflict_on_both || fail "no conflict copy of IDEAS.CRD on both sides within 60 s (a: $(ls "${data[a]}"), b: $(ls "${data[b]}"))"
# Both sides agree on the file and the copy before the merge.
agree() {
    cmp -s "${data[a]}/IDEAS.CRD" "${data[b]}/IDEAS.CRD" &&
        [ "$(cd "${data[a]}" && ls IDEAS.sync-conflict-*.CRD)" = "$(cd "${data[b]}" && ls IDEAS.sync-conflict-*.CRD)" ]
}
wait_for 30 agree || fail "the two sides did not agree on IDEAS.CRD and its conflict copy"

# The program on a opens the file: Merge now.
out=$(run_headless a 'choose Merge now\nchoose Continue\nkey Enter\nchoose "EXIT  "\n' --open "${data[a]}/IDEAS.CRD" 2>&1) ||
    fail "the merge in the program failed: $out"
expected=$'Added on a by the program\nAdded on b by crdtool\nKept on both'
titles() { "$crdtool" export "${data[$1]}/IDEAS.CRD" --format csv | tail -n +2 | cut -d, -f5 | sort; }
[ "$(titles a)" = "$expected" ] || fail "a holds: $(titles a)"
# b gets the merged file, and the copy leaves it too.
b_merged() { [ "$(titles b 2>/dev/null)" = "$expected" ] && ! conflict_on b; }
wait_for 30 b_merged || fail "b did not get the merged file: it holds $(titles b) ($(ls "${data[b]}"))"
compgen -G "${data[a]}/TRASH/IDEAS.sync-conflict-*.CRD" >/dev/null || fail "the copy is not in a's trash folder"
stop_instances
echo "syncthing_round_trip: both machines hold every idea once"
