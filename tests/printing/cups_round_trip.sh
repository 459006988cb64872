#!/usr/bin/env bash
# A real print service round trip: a private print scheduler on the loopback
# address with its own configuration folder, a queue that makes PDF files, a
# report printed to it through the headless runner and the PDF's text checked;
# then the same queue stopped, not accepting jobs and gone, each of which must
# give the printer-error panel (the same screen as an offline printer) and
# leave no job behind. Exit status 77 (skipped) only when the scheduler cannot
# run here at all.
#
#   cups_round_trip.sh HEADLESS_BINARY
set -euo pipefail
headless=$1
skip() {
    echo "cups_round_trip: SKIPPED: $*"
    exit 77
}
# The print service's administration tools and its scheduler live in /usr/sbin,
# which is not on a plain user's PATH.
export PATH=$PATH:/usr/sbin:/sbin
need() {
    command -v "$1" >/dev/null 2>&1 || skip "$1 is missing (Debian package $2; scripts/install-deps.sh installs it)"
}
need cupsd cups-daemon
need lpadmin cups-client
need lpstat cups-client
need cupsenable cups-client
need python3 python3
cupsd_bin=$(command -v cupsd)

work=$(mktemp -d)
chmod 0755 "$work"
pid=""
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
conf=$work/conf
mkdir -p "$conf" "$work/spool" "$work/cache" "$work/state" "$work/log" "$work/tmp" "$work/out" "$work/data"
# The filters run as an unprivileged user: they need the spool and temporary folders.
chmod 1777 "$work/tmp" "$work/out"
chmod 0755 "$work/spool" "$work/cache" "$work/state"

# The PDF back end runs only as root (its program is private to root) and puts
# its files where its own configuration says (the job owner's PDF folder). A
# plain user's scheduler prints instead to a back end of its own, which keeps
# each job's data as the queue delivers it: the scheduler's programs folder is
# then a private one, holding that back end beside links to the system's filters.
server_bin=""
if [ "$(id -u)" -eq 0 ] && [ -x /usr/lib/cups/backend/cups-pdf ] &&
    [ -f /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd ]; then
    use_pdf_backend=yes
else
    use_pdf_backend=""
    server_bin=$work/bin
    mkdir -p "$server_bin/backend"
    for d in filter daemon cgi-bin notifier monitor driver; do
        if [ -e "/usr/lib/cups/$d" ]; then ln -s "/usr/lib/cups/$d" "$server_bin/$d"; fi
    done
    cat >"$server_bin/backend/capture" <<'BACKEND'
#!/bin/sh
# capture:FOLDER - each job's data into FOLDER/job-ID, its title into job-ID.title.
[ $# -eq 0 ] && { echo 'file capture "Unknown" "Jobs kept in a folder"'; exit 0; }
dir=${DEVICE_URI#capture:}
umask 022
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$dir/job-$1.part" || exit 1
printf '%s\n' "$3" >"$dir/job-$1.title"
mv "$dir/job-$1.part" "$dir/job-$1"
BACKEND
    chmod 0755 "$server_bin/backend/capture"
fi
cat >"$conf/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Browsing No
WebInterface No
LogLevel debug
DefaultAuthType None
ErrorPolicy abort-job
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
cat >"$conf/cups-files.conf" <<CONF
ServerRoot $conf
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/tmp
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
CONF
if [ -n "$server_bin" ]; then echo "ServerBin $server_bin" >>"$conf/cups-files.conf"; fi
"$cupsd_bin" -f -c "$conf/cupsd.conf" -s "$conf/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
pid=$!
export CUPS_SERVER=127.0.0.1:$port
for _ in $(seq 50); do
    lpstat -r >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if ! lpstat -r >/dev/null 2>&1; then
    cat "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null || true
    skip "cupsd cannot run here"
fi

pdf_dir=""
if [ -n "$use_pdf_backend" ]; then
    queue=NOTIONEX_PDF
    lpadmin -p "$queue" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
    pdf_dir=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF
else
    echo "cups_round_trip: not root, so the PDF back end cannot run; the queue keeps its jobs in $work/out"
    queue=NOTIONEX_CAPTURE
    # A queue without a driver passes each job on as it comes (lpadmin warns
    # that such queues are deprecated; its words are left to show).
    lpadmin -p "$queue" -E -v "capture:$work/out" -m raw
fi
lpstat -p "$queue" >/dev/null

script=$work/print.script
cat >"$script" <<'KEYS'
key Enter
choose FILEr
choose NewFile
type ideas
key Enter
key Enter
choose "DONE  "
key Enter
choose ADD A NEW IDEA
key Right
key Enter
choose IDEA_TITLE
type Repair cafe
choose Category
type Business
choose IDEA_DESCRIPTION
type Volunteers fix lamps
choose ADD IDEA
key Enter
choose Continue
key Enter
choose PRINT ALL
shot after_print
KEYS
marker=$work/marker
touch "$marker"
sleep 1
status=0
"$headless" --dir "$work/data" --printer "$queue" --clock "1990-06-05 10:00:00" "$script" || status=$?
[ "$status" -eq 3 ] || { echo "cups_round_trip: the headless runner ended with $status"; exit 1; }

# The one job of the report completes.
done_jobs=""
for _ in $(seq 150); do
    done_jobs=$(lpstat -W completed -o "$queue" 2>/dev/null | wc -l)
    [ "$done_jobs" -ge 1 ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ] && break
    sleep 0.2
done
if [ "$done_jobs" -ne 1 ]; then
    echo "cups_round_trip: expected one completed job, found $done_jobs"
    tail -40 "$work/log/error_log"
    exit 1
fi

if [ -n "$pdf_dir" ]; then
    pdf=""
    for _ in $(seq 50); do
        pdf=$(find "$pdf_dir" -maxdepth 1 -name '*.pdf' -newer "$marker" 2>/dev/null | head -1)
        [ -n "$pdf" ] && break
        sleep 0.2
    done
    if [ -z "$pdf" ]; then
        echo "cups_round_trip: the PDF queue made no file in $pdf_dir"
        tail -40 "$work/log/error_log"
        exit 1
    fi
    pdftotext -layout "$pdf" "$work/printed.txt"
    echo "cups_round_trip: printed to $pdf"
    case "$pdf" in
    *Print_All*IDEAS*) ;;
    *) echo "cups_round_trip: the PDF is not named after the report and the file: $pdf"; rm -f "$pdf"; exit 1 ;;
    esac
    rm -f "$pdf"
    exact=""
else
    captured=$(find "$work/out" -name 'job-*' ! -name '*.title' ! -name '*.part' | head -1)
    if [ -z "$captured" ]; then
        echo "cups_round_trip: the queue kept no job in $work/out"
        tail -40 "$work/log/error_log"
        exit 1
    fi
    case "$(cat "$captured.title")" in
    *"Print All"*IDEAS*) ;;
    *) echo "cups_round_trip: the job is not named after the report and the file: $(cat "$captured.title")"; exit 1 ;;
    esac
    cp "$captured" "$work/printed.txt"
    exact=yes
fi
# The text filter embeds its font without a map back to characters, so the
# extracted text comes out in the font's own glyph codes, and one glyph (the
# capital D) not at all. The lines are compared without blanks and D through
# one consistent one-to-one mapping of characters (the identity when the map is
# there), which still tells every line, its letters and their order. A job kept
# as the queue delivered it is the text itself: compared without the mapping.
EXACT=$exact python3 - "$work/printed.txt" <<'CHECK'
import os, sys
expected = ["Date Idea Created Category", "----------------- --------", "June 5 , 1990 Business",
            "Title of IDEA", "-------------", "Repair cafe", "Description of IDEA",
            "-------------------", "Volunteers fix lamps"]
squeeze = lambda line: "".join(line.split())
got = [squeeze(l) for l in open(sys.argv[1], encoding="utf-8").read().splitlines() if l.strip()]
forward, backward = {}, {}
def same(want, have):
    if os.environ.get("EXACT"):
        return want == have
    if want != have:
        want = want.replace("D", "")
    if len(want) != len(have):
        return False
    for a, b in zip(want, have):
        if forward.setdefault(a, b) != b or backward.setdefault(b, a) != a:
            return False
    return True
if len(got) < len(expected) or not all(same(squeeze(w), h) for w, h in zip(expected, got)):
    print("cups_round_trip: the printed text is not the report:")
    print("\n".join(got))
    sys.exit(1)
CHECK

# A queue that cannot print gives the printer-error panel: the screen is the
# one an offline printer gives, and no job is made.
check_refused() {
    local what=$1 data=$work/data-$1
    mkdir -p "$data"
    local st=0
    "$headless" --dir "$data" --printer offline --clock "1990-06-05 10:00:00" "$script" || st=$?
    mv "$data/after_print.png" "$work/offline.png"
    rm -rf "$data" && mkdir -p "$data"
    "$headless" --dir "$data" --printer "$queue" --clock "1990-06-05 10:00:00" "$script" || st=$?
    if ! cmp -s "$data/after_print.png" "$work/offline.png"; then
        echo "cups_round_trip: a $what queue did not give the printer-error panel"
        exit 1
    fi
    # (A queue that is gone has no jobs to count.)
    if [ "$what" != gone ] && [ "$(lpstat -W all -o "$queue" 2>/dev/null | wc -l)" -ne 1 ]; then
        echo "cups_round_trip: a $what queue was sent a job"
        exit 1
    fi
}
cupsdisable "$queue"
check_refused stopped
cupsenable "$queue"
cupsreject "$queue"
check_refused not-accepting
lpadmin -x "$queue"
check_refused gone
echo "cups_round_trip: passed"
