#!/usr/bin/env bash
# Changes one line of the program at a time (a "mutation": a fault that is
# easy to make and easy to miss), builds, runs the tests, and reports for each
# change whether a test failed ("killed", with the tests that failed) or every
# test still passed ("SURVIVED": no test notices that fault).
#
# It works on a copy of the tree in a fresh mkdtemp folder (the files git
# knows of, with their changes not yet committed), never on the working tree.
# It counts nothing and gates nothing: run it by hand after changing the tests
# or the code a mutation names, and add a test for every survivor.
#
#   scripts/mutation_check.sh [-j N] [--quick] [--keep] [--list] [NAME...]
#
#   NAME...  only the mutations named (default: every one; --list shows them)
#   --quick  run only the suites named with each mutation (a gtest filter of
#            the tests expected to notice it) instead of every test
#   --keep   keep the copy and its build (it is removed at the end otherwise)
#   -j N     build jobs (default 8)
#
# The tests run are those of the notionex_tests binary (unit tests and the
# headless flows, the golden screens included), in a Debug build without the
# sanitizers: ctest's other entries (the real window, the install, the fuzz
# runs) are not run. A mutation whose line is no longer found is reported as
# "not applied": update its sed expression.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=8
quick=0
keep=0
only=()
list=0
while [ $# -gt 0 ]; do
    case "$1" in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    --quick) quick=1; shift ;;
    --keep) keep=1; shift ;;
    --list) list=1; shift ;;
    -h | --help) sed -n '2,26p' "$0"; exit 0 ;;
    -*) echo "mutation_check: unknown option $1" >&2; exit 2 ;;
    *) only+=("$1"); shift ;;
    esac
done

# --- The mutations -----------------------------------------------------------
# Each: a name, the file, a sed script applied to that file, the gtest filter
# of the suites expected to notice it, and what the fault is.
names=() files=() scripts=() filters=() whats=()
mutation() {
    names+=("$1") files+=("$2") scripts+=("$3") filters+=("$4") whats+=("$5")
}

mutation wrap-blank-at-break src/platform/text/multi_line_text.cpp \
    "s/if (at(p - 1) == ' ' \&\& at(p) != ' ')/if (at(p - 1) == ' ')/" \
    'MultiLineText*:ScreenLoop*:AddIdea*:EditIdea*' \
    'the wrap breaks after any blank, also inside a run of blanks'
mutation wrap-edge-le src/platform/text/multi_line_text.cpp \
    "s/if (line.back() != ' ' \&\& line.size() < width)/if (line.back() != ' ' \&\& line.size() <= width)/" \
    'MultiLineText*:ScreenLoop*:AddIdea*:EditIdea*' \
    'a line that fills the width without a blank at its end is not taken for a wrapped one'
mutation trash-out-before-back src/cards/trash.cpp \
    "/result.already_there = position_of(file, target_layout, stamp, card) != 0;/a\\
    (void)trash.move(MoveMode::ToNumber, number), (void)trash.remove();
/Safely in its file: now it leaves the trash./,/return failed(TrashStatus::CannotWrite);/d" \
    'Trash*:FileTrash*:RestoreIdea*' \
    'a restored card leaves the trash before it is back in its file'
mutation icon-red-blue-swapped src/platform/display/palette.h \
    's/(uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;/(uint32_t{c.b} << 16) | (uint32_t{c.g} << 8) | c.r;/' \
    'PictureIcon*:Window*' \
    "red and blue swapped in the palette's ARGB"
mutation work-index-no-folder-sync src/cards/card_file.cpp \
    's/st = m_fs.sync_directory(dir);/st = FsStatus::ok();/' \
    'CardFile*:DeviceError*:Recovery*' \
    'no folder sync after the work index and its journal are made'
mutation header-second-blocks src/cards/card_file_image.cpp \
    's/image.header.blocks_a != 0 || image.header.blocks_b != 0/image.header.blocks_a != 0/' \
    'CardFile*:Recovery*:Crdtool*' \
    'a file with stored blocks of the second kind is opened as one without'
mutation header-signature-first-byte src/cards/card_file_format.h \
    's/return signature == kCardSignature;/return signature[0] == kCardSignature[0];/' \
    'CardFile*:Recovery*:Crdtool*' \
    "only the signature's first byte is compared"
mutation journal-check-ignored src/cards/card_file_image.cpp \
    's/if (check != load_u32(bytes, at + length)) {/if (check == 0) {/' \
    'CardFile*:Recovery*:Crdtool*' \
    "a journal change is applied without its check value compared (a torn change counts)"
mutation journal-chain-unlinked src/cards/card_file_image.cpp \
    's/        previous = check;//' \
    'CardFile*:Recovery*:Crdtool*' \
    'the check value of a change no longer covers the one before it'
mutation fold-z src/platform/text/text_scan.h \
    "s/b >= 'A' \&\& b <= 'Z'/b >= 'A' \&\& b < 'Z'/" \
    'MatchingRule*:FindNextMatch*:SearchCards*:QuickFind*:FindText*' \
    'the search does not fold Z to z'
mutation fold-a src/platform/text/text_scan.h \
    "s/b >= 'A' \&\& b <= 'Z'/b > 'A' \&\& b <= 'Z'/" \
    'MatchingRule*:FindNextMatch*:SearchCards*:QuickFind*:FindText*' \
    'the search does not fold A to a'

if [ "$list" = 1 ]; then
    for i in "${!names[@]}"; do printf '%-28s %s\n' "${names[$i]}" "${whats[$i]}"; done
    exit 0
fi

for name in "${only[@]}"; do
    printf '%s\n' "${names[@]}" | grep -qx -- "$name" ||
        { echo "mutation_check: no mutation named $name (--list shows them)" >&2; exit 2; }
done

# --- A copy of the tree and its build ------------------------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/notionex-mutation.XXXXXX")
cleanup() { [ "$keep" = 1 ] && echo "kept: $work" || rm -rf "$work"; }
trap cleanup EXIT
tree=$work/tree build=$work/build
mkdir -p "$tree"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$tree" -xf -

echo "mutation_check: building the unchanged copy in $build" >&2
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Debug >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; exit 1; }
build_tests() { cmake --build "$build" --target notionex_tests -j"$jobs" >"$work/build.log" 2>&1; }
build_tests || { tail -40 "$work/build.log" >&2; exit 1; }

# Runs the tests with `filter`; prints the names of the tests that failed.
run_tests() {
    local filter=$1 out=$work/test.log
    if (cd "$build" && ./notionex_tests --gtest_filter="$filter" --gtest_brief=1) >"$out" 2>&1; then
        return 0
    fi
    grep -E '^\[  FAILED  \] [A-Za-z_0-9/.]+' "$out" | sed -E 's/^\[  FAILED  \] ([^ ,]+).*/\1/' | sort -u
    return 1
}

# The unchanged tree must pass the tests every mutation runs.
if [ "$quick" = 1 ]; then
    baseline=$(printf '%s\n' "${filters[@]}" | paste -sd ':')
else
    baseline='*'
fi
if ! failed=$(run_tests "$baseline"); then
    echo "mutation_check: the unchanged tree fails:" >&2
    echo "$failed" >&2
    exit 1
fi

# --- Each mutation in turn ---------------------------------------------------------
report=()
for i in "${!names[@]}"; do
    name=${names[$i]}
    if [ ${#only[@]} -gt 0 ] && ! printf '%s\n' "${only[@]}" | grep -qx -- "$name"; then
        continue
    fi
    file=$tree/${files[$i]}
    cp "$file" "$work/original"
    sed -i -e "${scripts[$i]}" "$file"
    if cmp -s "$file" "$work/original"; then
        line="$name: not applied (its line is not in ${files[$i]})"
    elif ! build_tests; then
        line="$name: does not build"
    else
        [ "$quick" = 1 ] && filter=${filters[$i]} || filter='*'
        if failed=$(run_tests "$filter"); then
            line="$name: SURVIVED (${whats[$i]})"
        else
            line="$name: killed by $(echo "$failed" | head -5 | paste -sd ' ')"
        fi
    fi
    echo "$line"
    report+=("$line")
    # Put the file back with a new time, so that the next build sees it changed.
    cp "$work/original" "$file"
    touch "$file"
done

echo
echo "mutation_check: report"
printf '  %s\n' "${report[@]}"
