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
command -v cupsd >/dev/null 2>&1 || [ -x /usr/sbin/cupsd ] || skip "cupsd is not installed"
cupsd_bin=$(command -v cupsd || echo /usr/sbin/cupsd)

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
FileDevice Yes
CONF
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

# The PDF back end runs only as root (its program is private to root) and puts
# its files where its own configuration says (the job owner's PDF folder). A
# scheduler that is not root cannot run it: a file-device queue stands in.
pdf_dir=""
if [ "$(id -u)" -eq 0 ] && [ -x /usr/lib/cups/backend/cups-pdf ] &&
    [ -f /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd ]; then
    queue=NOTIONEX_PDF
    lpadmin -p "$queue" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd 2>/dev/null
    pdf_dir=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF
else
    echo "cups_round_trip: the PDF back end needs a scheduler running as root; using a file-device queue"
    queue=NOTIONEX_FILE
    lpadmin -p "$queue" -E -v "file://$work/out/printed.txt" -m raw 2>/dev/null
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
else
    cp "$work/out/printed.txt" "$work/printed.txt"
fi
# The text filter embeds its font without a map back to characters, so the
# extracted text comes out in the font's own glyph codes, and one glyph (the
# capital D) not at all. The lines are compared without blanks and D through
# one consistent one-to-one mapping of characters (the identity when the map is
# there), which still tells every line, its letters and their order.
python3 - "$work/printed.txt" <<'CHECK'
import sys
expected = ["Date Idea Created Category", "----------------- --------", "June 5 , 1990 Business",
            "Title of IDEA", "-------------", "Repair cafe", "Description of IDEA",
            "-------------------", "Volunteers fix lamps"]
squeeze = lambda line: "".join(line.split())
got = [squeeze(l) for l in open(sys.argv[1], encoding="utf-8").read().splitlines() if l.strip()]
forward, backward = {}, {}
def same(want, have):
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
