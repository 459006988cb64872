#!/usr/bin/env bash
# A real print service round trip: a private print scheduler on the loopback
# address with its own configuration folder and a queue that makes PDF files
# (or, for a plain user and where no private mount namespace can be made,
# keeps the jobs as they come); the three reports printed to it through the
# headless runner, each job a PDF whose text gives back the report's lines
# character for character; then the same queue
# stopped, not accepting jobs and gone, each of which must give the
# printer-error panel (the same screen as an offline printer) and leave no job
# behind, and whose small print says why. Exit status 77 (skipped) only when
# the scheduler cannot run here at all or a tool is missing, with the reason.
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
need pdftotext poppler-utils
need pdfinfo poppler-utils
cupsd_bin=$(command -v cupsd)
# Every wait is for what it needs, looked at five times a second, and bounded
# (wait_for SECONDS COMMAND...): the bounds are far above what a machine loaded
# with three busy processes a core takes, so only a fault reaches them.
source "$(dirname "$0")/../../scripts/wait_for.sh"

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
# its files where its configuration says. The scheduler's programs folder is a
# private one: links to the system's filters, that back end (for root), and a
# back end of its own that keeps each job's data as the queue delivers it,
# which a plain user's scheduler prints to.
server_bin=$work/bin
mkdir -p "$server_bin/backend"
for d in filter daemon cgi-bin notifier monitor driver; do
    if [ -e "/usr/lib/cups/$d" ]; then ln -s "/usr/lib/cups/$d" "$server_bin/$d"; fi
done
cat >"$server_bin/backend/capture" <<'BACKEND'
#!/bin/sh
# capture:FOLDER - each job's data into FOLDER/job-ID, its title into
# job-ID.title, its options into job-ID.options.
[ $# -eq 0 ] && { echo 'file capture "Unknown" "Jobs kept in a folder"'; exit 0; }
dir=${DEVICE_URI#capture:}
umask 022
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$dir/job-$1.part" || exit 1
printf '%s\n' "$3" >"$dir/job-$1.title"
printf '%s\n' "$5" >"$dir/job-$1.options"
mv "$dir/job-$1.part" "$dir/job-$1"
BACKEND
chmod 0755 "$server_bin/backend/capture"
# The PDF back end reads its configuration from a fixed system folder, and by
# default keeps its work files, its log and Ghostscript's temporary files in
# system folders too. The scheduler runs in a mount namespace of its own (it
# and its children alone), in which a folder of this run stands over that
# system folder and names folders of this run for all of them: the system's
# folders are never written, and runs at the same time never meet.
pdf_conf_dir=/etc/cups
use_pdf_backend=""
if [ "$(id -u)" -eq 0 ] && [ -x /usr/lib/cups/backend/cups-pdf ] &&
    [ -f /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd ]; then
    if [ -d "$pdf_conf_dir" ] && unshare --mount --propagation private true 2>/dev/null; then
        use_pdf_backend=yes
        ln -s /usr/lib/cups/backend/cups-pdf "$server_bin/backend/cups-pdf"
    else
        echo "cups_round_trip: no private mount namespace here, so the PDF back end (which reads $pdf_conf_dir) is left out"
    fi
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
echo "ServerBin $server_bin" >>"$conf/cups-files.conf"
pdf_dir=""
queue=NOTIONEX_PDF
if [ -n "$use_pdf_backend" ]; then
    # The back end reads the configuration named after the device (here the
    # queue's name) from the folder that stands over the system's.
    pdf_dir=$work/pdf
    mkdir -p "$pdf_dir" "$work/pdf-conf" "$work/pdf-spool"
    cat >"$work/pdf-conf/cups-pdf-$queue.conf" <<PDFCONF
Out $pdf_dir
Spool $work/pdf-spool
AnonDirName $work/pdf-spool
Log $work/log
GSTmp $work/tmp
PDFCONF
    # unshare replaces itself by the shell and the shell by the scheduler, so
    # $pid is the scheduler's.
    # shellcheck disable=SC2016
    unshare --mount --propagation private -- sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh \
        "$work/pdf-conf" "$pdf_conf_dir" "$cupsd_bin" -f -c "$conf/cupsd.conf" -s "$conf/cups-files.conf" \
        >"$work/log/cupsd.out" 2>&1 &
else
    "$cupsd_bin" -f -c "$conf/cupsd.conf" -s "$conf/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
fi
pid=$!
export CUPS_SERVER=127.0.0.1:$port
# (lpstat -r says whether the scheduler answers, but exits with 0 either way.)
answers() { [ "$(LC_ALL=C lpstat -r 2>/dev/null)" = "scheduler is running" ]; }
answers_or_ended() { answers || ! kill -0 "$pid" 2>/dev/null; }
wait_for 60 answers_or_ended || true
if ! answers; then
    cat "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null || true
    skip "cupsd cannot run here"
fi

if [ -n "$use_pdf_backend" ]; then
    # The queue as a user makes it, with the PDF back end's driver and no
    # options: it turns each PDF into PostScript (the back end makes a PDF of
    # that again), by default in a way that draws the letters as shapes. The
    # program's jobs ask for the way that keeps them as text.
    lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
else
    echo "cups_round_trip: not root, so the PDF back end cannot run; the queue keeps its jobs in $work/out"
    queue=NOTIONEX_CAPTURE
    # A queue without a driver passes each job on as it comes (lpadmin warns
    # that such queues are deprecated; its words are left to show).
    lpadmin -p "$queue" -E -v "capture:$work/out" -m raw
fi
lpstat -p "$queue" >/dev/null

# Two ideas (one with letters and signs from the upper half of the DOS set),
# then the three reports: all ideas, titles only, and one idea through the
# chooser. The quote after each report is left with NO.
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
type Repair café
choose Category
type Business
choose IDEA_DESCRIPTION
type Volunteers fix lamps for £5, ½ price
choose ADD IDEA
key Enter
choose Continue
key Enter
choose ADD A NEW IDEA
key Right
key Enter
choose IDEA_TITLE
type Lisbon trams
choose Category
type Travel
choose ADD IDEA
key Enter
choose Continue
key Enter
choose PRINT ALL
choose NO
choose PRINT TITLES ONLY
choose NO
choose PRINT SELECTED
choose Search by Title
choose IDEA_TITLE
type lisbon
choose Continue
choose CONTINUE
choose Continue
choose Print It!
choose NO
shot after_print
KEYS
run_script() { # PRINTER DATA_DIR
    mkdir -p "$2"
    local st=0
    "$headless" --dir "$2" --printer "$1" --clock "1990-06-05 10:00:00" "$script" || st=$?
    [ "$st" -eq 3 ] || { echo "cups_round_trip: the headless runner ended with $st"; exit 1; }
}
# The reports' lines as the program writes them to a text file: what every
# PDF must give back.
run_script "$work/expected.txt" "$work/data-text"
run_script "$queue" "$work/data"

# The three jobs complete.
done_jobs=""
three_done() {
    done_jobs=$(lpstat -W completed -o "$queue" 2>/dev/null | wc -l)
    [ "$done_jobs" -ge 3 ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ]
}
wait_for 180 three_done || true
if [ "$done_jobs" -ne 3 ]; then
    echo "cups_round_trip: expected three completed jobs, found $done_jobs"
    tail -40 "$work/log/error_log"
    exit 1
fi

# Each report's PDF, in the order printed, named after the report and the file.
titles=("Print All" "Print Titles Only" "Print Selected")
pdfs=()
if [ -n "$pdf_dir" ]; then
    # The PDF back end names its files after the job, blanks made "_"; the
    # folder is this run's alone.
    pdf_made() {
        pdf=$(find "$pdf_dir" -maxdepth 1 -name "NOTIONEX_${title// /_}_-_IDEAS*.pdf" | head -1)
        [ -n "$pdf" ]
    }
    for title in "${titles[@]}"; do
        pdf=""
        if ! wait_for 60 pdf_made; then
            echo "cups_round_trip: the PDF queue made no file for $title in $pdf_dir:"
            ls -l "$pdf_dir"
            tail -40 "$work/log/error_log"
            exit 1
        fi
        mv "$pdf" "$work/out/$(basename "$pdf")"
        pdfs+=("$work/out/$(basename "$pdf")")
    done
    echo "cups_round_trip: printed through the PDF back end"
else
    for n in 1 2 3; do
        job=$work/out/job-$n
        [ -f "$job" ] || { echo "cups_round_trip: the queue kept no job $n"; ls -l "$work/out"; exit 1; }
        want="NOTIONEX ${titles[$((n - 1))]} - IDEAS.CRD"
        [ "$(cat "$job.title")" = "$want" ] ||
            { echo "cups_round_trip: job $n is named \"$(cat "$job.title")\", not \"$want\""; exit 1; }
        head -c 5 "$job" | grep -q '^%PDF-' || { echo "cups_round_trip: job $n is not a PDF"; exit 1; }
        # The job asks a queue that makes PostScript of it to keep the text.
        grep -qw 'pdftops-renderer=pdftops' "$job.options" ||
            { echo "cups_round_trip: job $n does not ask to keep its text: $(cat "$job.options")"; exit 1; }
        pdfs+=("$job")
    done
fi

# The text of each PDF, read at the pitch of its characters (so every blank
# comes back), against the report's lines: page for page, line for line, each
# character as it stands. The only allowance is the page's left margin, the
# same number of blanks before every line.
python3 - "$work/expected.txt" "${pdfs[@]}" <<'CHECK'
import re, statistics, subprocess, sys

def pages_of(text):
    pages = text.split("\f")
    if pages and not pages[-1].strip("\n"):
        pages.pop()
    out = []
    for page in pages:
        lines = [line.rstrip(" ") for line in page.split("\n")]
        while lines and not lines[-1]:
            lines.pop()
        out.append(lines)
    return out

expected = pages_of(open(sys.argv[1], encoding="utf-8").read())
got = []
for pdf in sys.argv[2:]:
    boxes = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    pitches = [(float(x2) - float(x1)) / len(w)
               for x1, x2, w in re.findall(r'xMin="([\d.]+)"[^>]*xMax="([\d.]+)"[^>]*>([^<]{4,})</word>', boxes)]
    if not pitches:
        sys.exit(f"cups_round_trip: {pdf} holds no text")
    pitch = statistics.median(pitches)
    text = subprocess.run(["pdftotext", "-layout", "-fixed", f"{pitch:.4f}", pdf, "-"],
                          capture_output=True, text=True, check=True).stdout
    got += pages_of(text)

def lead(pages):
    return min(len(l) - len(l.lstrip(" ")) for p in pages for l in p if l.strip())

margin = lead(got) - lead(expected)
failures = []
if len(got) != len(expected):
    failures.append(f"{len(got)} pages printed, the reports have {len(expected)}")
for n, (want, have) in enumerate(zip(expected, got), 1):
    have = [l[margin:] if l.startswith(" " * margin) or not l else "?" + l for l in have]
    for i in range(max(len(want), len(have))):
        w = want[i] if i < len(want) else "(no line)"
        h = have[i] if i < len(have) else "(no line)"
        if w != h:
            failures.append(f"page {n} line {i + 1}: want {w!r}, got {h!r}")
if failures:
    print("cups_round_trip: the printed text is not the reports':")
    print("\n".join(failures[:20]))
    sys.exit(1)
print(f"cups_round_trip: {len(got)} pages, {sum(map(len, got))} lines given back exactly")
CHECK

# Two queues described by drivers of their own: one whose default paper is
# Letter and that takes PDF, one that takes plain text only. The first report
# goes to each: a Letter-sized PDF, and the report as text (the program's
# fallback), which is the text file's first report exactly.
ppd() { # NAME FILTER_LINE
    cat <<PPD
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "$1.PPD"
*Manufacturer: "NOTIONEX tests"
*Product: "($1)"
*ModelName: "$1"
*ShortNickName: "$1"
*NickName: "$1"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
$2
*OpenUI *PageSize: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "18 36 594 756"
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A4/A4: "595 842"
PPD
}
ppd LETTER '*cupsFilter2: "application/pdf application/pdf 0 -"' >"$work/letter.ppd"
ppd TEXT '*cupsFilter2: "text/plain text/plain 0 -"' >"$work/text.ppd"
mkdir -p "$work/out-letter" "$work/out-text"
chmod 1777 "$work/out-letter" "$work/out-text"
lpadmin -p NOTIONEX_LETTER -E -v "capture:$work/out-letter" -P "$work/letter.ppd"
lpadmin -p NOTIONEX_TEXT -E -v "capture:$work/out-text" -P "$work/text.ppd"
first_report=$work/first.script
sed -n '1,/^choose PRINT ALL$/p' "$script" >"$first_report"
echo "choose NO" >>"$first_report"
job_kept() { # FOLDER: sets job to the first job kept there
    job=$(find "$1" -name 'job-*' ! -name '*.title' ! -name '*.options' ! -name '*.part' | head -1)
    [ -n "$job" ]
}
kept_job() { # FOLDER
    local job=""
    wait_for 60 job_kept "$1" ||
        { echo "cups_round_trip: no job reached $1"; tail -30 "$work/log/error_log"; exit 1; }
    echo "$job"
}
for q in NOTIONEX_LETTER NOTIONEX_TEXT; do
    st=0
    "$headless" --dir "$work/data-$q" --printer "$q" --clock "1990-06-05 10:00:00" "$first_report" || st=$?
    [ "$st" -eq 3 ] || { echo "cups_round_trip: the headless runner ended with $st on $q"; exit 1; }
done
letter=$(kept_job "$work/out-letter")
size=$(pdfinfo "$letter" | sed -n 's/^Page size: *//p')
case "$size" in
"612 x 792 pts (letter)") ;;
*) echo "cups_round_trip: the Letter queue got a PDF of $size"; exit 1 ;;
esac
# The PDF as the program makes it is tagged for assistive technology.
pdfinfo "$letter" | grep -Eq '^Tagged: +yes$' ||
    { echo "cups_round_trip: the PDF is not tagged"; pdfinfo "$letter"; exit 1; }
text=$(kept_job "$work/out-text")
if head -c 5 "$text" | grep -q '^%PDF-'; then
    echo "cups_round_trip: the queue that takes only text was sent a PDF"
    exit 1
fi
python3 - "$work/expected.txt" "$text" <<'CHECK'
import sys
expected = open(sys.argv[1], encoding="utf-8").read()
got = open(sys.argv[2], encoding="utf-8").read()
pages = got.count("\f")
if pages != 2 or not expected.startswith(got):
    sys.exit(f"cups_round_trip: the text job is not the first report ({pages} pages):\n{got}")
CHECK
echo "cups_round_trip: a Letter queue got a Letter page, a text-only queue the report's text"

# A queue that cannot print gives the printer-error panel: the screen is the
# one an offline printer gives but for the small print under its frame, which
# says why (each reason in words of its own), and no job is made.
# (The first report alone, and the screen at once after it.)
need convert imagemagick
refused_script=$work/refused.script
sed -n '1,/^choose PRINT ALL$/p' "$script" >"$refused_script"
echo "shot after_print" >>"$refused_script"
# The screen's pixels above the small print (rows 0-295), and the small print's rows.
above_reason() { convert "$1" -crop 640x296+0+0 +repage rgb:-; }
reason_rows() { convert "$1" -crop 640x14+0+296 +repage rgb:-; }
reasons_seen=()
check_refused() {
    local what=$1 data=$work/data-$1
    mkdir -p "$data"
    local st=0
    "$headless" --dir "$data" --printer offline --clock "1990-06-05 10:00:00" "$refused_script" || st=$?
    mv "$data/after_print.png" "$work/offline.png"
    rm -rf "$data" && mkdir -p "$data"
    "$headless" --dir "$data" --printer "$queue" --clock "1990-06-05 10:00:00" "$refused_script" || st=$?
    if ! cmp -s <(above_reason "$data/after_print.png") <(above_reason "$work/offline.png"); then
        echo "cups_round_trip: a $what queue did not give the printer-error panel"
        exit 1
    fi
    local reason
    reason=$(reason_rows "$data/after_print.png" | md5sum)
    if [ "$reason" = "$(reason_rows "$work/offline.png" | md5sum)" ]; then
        echo "cups_round_trip: the panel for a $what queue does not say why"
        exit 1
    fi
    for seen in "${reasons_seen[@]}"; do
        [ "$seen" != "$reason" ] || { echo "cups_round_trip: a $what queue is told as another was"; exit 1; }
    done
    reasons_seen+=("$reason")
    # (A queue that is gone has no jobs to count.)
    if [ "$what" != gone ] && [ "$(lpstat -W all -o "$queue" 2>/dev/null | wc -l)" -ne 3 ]; then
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
