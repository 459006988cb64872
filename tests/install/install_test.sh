#!/usr/bin/env bash
# Installing and packaging.
#
# From the build under test: `cmake --install` into a scratch DESTDIR puts every
# file in its place, icons at every size desktops ask for and a scalable one,
# the copyright file names the licences (machine-readably), the desktop entry
# validates, the MIME type is taken by the MIME database and tells an idea file
# by its signature bytes, the installed headless runner finds the installed
# data (not the build tree's) and opens a file named at start.
#
# The Debian package, built twice by scripts/package.sh from these sources: once
# whole, once the way scripts/run.sh builds (the three programs only) followed by
# `cmake --install`, which must build the rest itself. Both packages are the same
# bytes; their programs are hardened as Debian's own (PIE, BIND_NOW, RELRO, the
# stack protector, fortified calls) and hold no path of the build; lintian, even
# pedantic and with its informational tags, and appstreamcli validate-tree have
# nothing to say; the package holds the files of the install, with its library
# dependencies filled in, and apt can resolve them.
#
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
# The package builds run in the background, each in a process group of its own;
# they are stopped, by those groups' ids, if the test ends early.
package_pids=()
cleanup() {
    for pid in "${package_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install test: $*" >&2; exit 1; }

source "$source_dir/scripts/require_tools.sh"
# CPack's dpkg-shlibdeps step finds the programs with `file` and reads them with objdump.
require_tools cmake cpack desktop-file-validate update-mime-database gio identify compare rsvg-convert groff \
    dpkg-deb dpkg-shlibdeps dpkg-buildflags objdump readelf strings file lintian appstreamcli perl

# --- the package builds, started first as they take longest ----------------------
# One commit, one time stamp: both builds take it from the caller (here), as
# package.sh would take it from the commit.
SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || echo 1798200000)
export SOURCE_DATE_EPOCH
export CMAKE_BUILD_PARALLEL_LEVEL=$(( $(nproc) > 8 ? 4 : 2 ))
whole=$work/whole
by_run=$work/the-way-run-sh-builds
set -m
"$source_dir/scripts/package.sh" "$whole" >"$work/whole.log" 2>&1 &
package_pids+=($!)
(
    "$source_dir/scripts/package.sh" --configure-only "$by_run"
    # What scripts/run.sh builds, and nothing more: the icons are not drawn yet.
    cmake --build "$by_run" --target notionex notionex-headless crdtool
    [ ! -e "$by_run/icons/notionex-16.png" ] || { echo "the icons were built with the programs" >&2; exit 1; }
    cmake --install "$by_run" --prefix "$work/run-prefix"
    cd "$by_run" && cpack -G DEB --config "$by_run/CPackConfig.cmake" -B "$by_run"
) >"$work/by-run.log" 2>&1 &
package_pids+=($!)
set +m

# --- cmake --install ------------------------------------------------------------
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }

icon_sizes=(16 22 24 32 48 64 128 256)
usr=$root/usr
expected_files=(
    bin/notionex bin/notionex-headless bin/crdtool
    share/notionex/OVL0001.OVL share/notionex/OVL0002.OVL share/notionex/OVL0003.OVL
    share/notionex/OVL0004.OVL share/notionex/OVL0005.OVL
    share/notionex/SAMPLE01.CRD share/notionex/SAMPLE02.CRD share/notionex/SAMPLE03.CRD
    share/applications/notionex.desktop
    share/mime/packages/notionex.xml
    share/metainfo/org.notionex.notionex.metainfo.xml
    share/man/man1/notionex.1.gz share/man/man1/notionex-headless.1.gz share/man/man1/crdtool.1.gz
    share/doc/notionex/copyright share/doc/notionex/changelog.gz
    share/icons/hicolor/scalable/apps/notionex.svg
    share/icons/hicolor/scalable/mimetypes/application-x-notionex-ideas.svg
)
for size in "${icon_sizes[@]}"; do
    expected_files+=(share/icons/hicolor/${size}x${size}/apps/notionex.png
                     share/icons/hicolor/${size}x${size}/mimetypes/application-x-notionex-ideas.png)
done
# crdtool's bash completion, where bash-completion looks for it.
completion=share/bash-completion/completions/crdtool
expected_files+=("$completion")

# Every file of the list, and nothing else, under PREFIX.
check_installed() {
    local prefix=$1 what=$2
    for f in "${expected_files[@]}"; do
        [ -f "$prefix/$f" ] || fail "$what: not installed: $f"
    done
    for p in notionex notionex-headless crdtool; do
        [ -x "$prefix/bin/$p" ] || fail "$what: bin/$p is not executable"
    done
    (cd "$prefix" && find . -type f | sed 's|^\./||' | sort) >"$work/installed.txt"
    printf '%s\n' "${expected_files[@]}" | sort >"$work/expected.txt"
    diff "$work/expected.txt" "$work/installed.txt" >&2 || fail "$what: the installed files differ from the list"
}
check_installed "$usr" "cmake --install"
# The shipped data is the build's, byte for byte.
for f in "$build"/share/*; do
    cmp -s "$f" "$usr/share/notionex/$(basename "$f")" || fail "share/notionex/$(basename "$f") differs"
done

# --- the icons --------------------------------------------------------------------
# Each size is a PNG of its size, the same for the program and for idea files.
for size in "${icon_sizes[@]}"; do
    dir=$usr/share/icons/hicolor/${size}x${size}
    got=$(identify -format '%m %wx%h' "$dir/apps/notionex.png")
    [ "$got" = "PNG ${size}x${size}" ] || fail "the ${size} px icon is \"$got\""
    cmp -s "$dir/apps/notionex.png" "$dir/mimetypes/application-x-notionex-ideas.png" ||
        fail "the ${size} px icons of the program and of idea files differ"
done
# The scalable icon is an SVG that draws the same picture: rendered at 256 px it
# differs from the 256 px icon only along the edges of the drawing (the PNG
# blends them). An empty or misplaced drawing is far off (an empty square is
# about 0.5).
svg=$usr/share/icons/hicolor/scalable/apps/notionex.svg
cmp -s "$svg" "$usr/share/icons/hicolor/scalable/mimetypes/application-x-notionex-ideas.svg" ||
    fail "the scalable icons of the program and of idea files differ"
rsvg-convert -w 256 -h 256 "$svg" -o "$work/svg-256.png" || fail "the scalable icon does not render"
# (compare's exit status says only whether the pictures differ at all.)
rmse=$({ compare -metric RMSE "$work/svg-256.png" "$usr/share/icons/hicolor/256x256/apps/notionex.png" null: 2>&1 ||
    true; } | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
echo "install test: the scalable icon at 256 px against the 256 px icon: RMSE $rmse"
awk -v e="$rmse" 'BEGIN { exit !(e != "" && e < 0.05) }' || fail "the scalable icon is not the 256 px icon's picture"

# --- the licence ------------------------------------------------------------------
license=$source_dir/LICENSE
[ "$(head -n 1 "$license")" = "MIT License" ] || fail "LICENSE is not the MIT licence"
years=$(sed -n 's/^Copyright (c) \([0-9-]*\) The NOTIONEX developers$/\1/p' "$license")
[ -n "$years" ] || fail "LICENSE names no copyright of the NOTIONEX developers"
# The copyright file in the machine-readable format: a header paragraph, Files
# paragraphs each with its Copyright and License, and every licence they name
# given in full in a paragraph of its own (or in place). The program's own
# files are MIT, with LICENSE's years and text; the metainfo is under the
# licence it declares; every font file the build takes glyphs from is named.
metainfo=$usr/share/metainfo/org.notionex.notionex.metainfo.xml
metadata_license=$(sed -n 's|.*<metadata_license>\(.*\)</metadata_license>.*|\1|p' "$metainfo")
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo's project_license is not MIT"
fonts=$(sed -n 's|.*=\(/usr/share/fonts/[^=]*\)=.*|\1|p; s|^set(NOTIONEX_CONSOLE_FONT \(.*\))$|\1|p' \
    "$source_dir/cmake/fonts.cmake")
[ "$(wc -w <<<"$fonts")" -ge 8 ] || fail "the font files of cmake/fonts.cmake were not found: $fonts"
perl - "$usr/share/doc/notionex/copyright" "$license" "$years" "$metadata_license" $fonts <<'PERL' ||
use strict;
my ($file, $license_file, $years, $metadata_license, @fonts) = @ARGV;
sub bad { print STDERR "copyright: @_\n"; exit 1 }
open my $in, '<', $file or bad "cannot read $file";
my @paragraphs = map { [split /\n/] } grep { /\S/ } split /\n[ \t]*\n/, do { local $/; <$in> };
my @fields;
for my $lines (@paragraphs) {
    my (%f, $name);
    for (@$lines) {
        if (/^([A-Za-z-]+):\s?(.*)$/) { $name = $1; bad "$name twice in a paragraph" if exists $f{$name}; $f{$name} = $2 }
        elsif (/^ / && defined $name) { $f{$name} .= "\n$_" }
        else { bad "not a field or a continuation: \"$_\"" }
    }
    push @fields, \%f;
}
my $header = shift @fields;
$header->{Format} eq 'https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' or bad "no Format";
$header->{'Upstream-Name'} eq 'NOTIONEX' or bad "Upstream-Name is not NOTIONEX";
$header->{'Upstream-Contact'} =~ /^[^<>]+ <[^@ ]+@[^@ ]+>$/ or bad "no Upstream-Contact";
my (%text, @files);
for my $f (@fields) {
    my ($short, $body) = split /\n/, $f->{License} // bad("a paragraph without License"), 2;
    if (exists $f->{Files}) {
        defined $f->{Copyright} or bad "Files: $f->{Files} without Copyright";
        push @files, [$f->{Files}, $f->{Copyright}, $short];
    }
    $text{$short} = $body if defined $body;
}
for (@files) { exists $text{$_->[2]} or bad "the licence $_->[2] is not given in full" }
my ($all) = grep { $_->[0] eq '*' } @files or bad "no Files: * paragraph";
$all->[1] eq "$years The NOTIONEX developers" or bad "Files: * is not \"$years The NOTIONEX developers\"";
$all->[2] eq 'MIT' or bad "the program's own files are $all->[2], not MIT";
my ($meta) = grep { $_->[0] =~ /metainfo/ } @files or bad "no paragraph for the metainfo";
$meta->[2] eq $metadata_license or bad "the metainfo is $meta->[2] here, $metadata_license in its metadata_license";
my $unfold = sub { join "\n", map { s/^ //; $_ eq '.' ? '' : $_ } split /\n/, $_[0] };
open my $lic, '<', $license_file or bad "cannot read $license_file";
my ($permission) = do { local $/; <$lic> } =~ /(Permission is hereby granted.*\S)/s;
# The same words; the lines may break elsewhere.
my $words = sub { join ' ', split ' ', $_[0] };
$words->($unfold->($text{MIT})) eq $words->($permission) or bad "the MIT text is not LICENSE's";
for my $font (@fonts) {
    my ($base) = $font =~ m{([^/]+)$};
    grep { (" $_->[0] " =~ s/\s+/ /gr) =~ / \Q$base\E / } @files or bad "no paragraph names the font $base";
}
PERL
    fail "the copyright file is not as above"
grep -q "^set(CPACK_RESOURCE_FILE_LICENSE \"$license\")" "$build/CPackConfig.cmake" ||
    fail "CPack's licence file is not LICENSE"
! grep -rqi 'example\.\(org\|com\|net\)' "$usr/share/doc/notionex/copyright" "$metainfo" ||
    fail "a placeholder address is left"

# The man pages are well-formed for man (no warnings from the formatter).
for page in notionex notionex-headless crdtool; do
    warnings=$(gzip -dc "$usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "man page $page.1: $warnings"
done

# --- the AppStream metainfo ---------------------------------------------------------
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli validate refused the metainfo"; }
echo "install test: appstreamcli validate: $(cat "$work/appstream.log")"
grep -q '<launchable type="desktop-id">notionex.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch the desktop entry"

# --- the desktop entry and the MIME type ------------------------------------------
desktop-file-validate "$usr/share/applications/notionex.desktop" ||
    fail "desktop-file-validate refused the entry"
grep -qx 'MimeType=application/x-notionex-ideas;' "$usr/share/applications/notionex.desktop" ||
    fail "the desktop entry does not name the idea file type"

# A database of its own (in a directory the tool is told is searched).
mime=$work/mime
mkdir -p "$mime/packages"
cp "$usr/share/mime/packages/notionex.xml" "$mime/packages/"
XDG_DATA_HOME=$work XDG_DATA_DIRS=$work update-mime-database "$mime" >"$work/mime.log" 2>&1 || { cat "$work/mime.log" >&2; fail "update-mime-database failed"; }
[ ! -s "$work/mime.log" ] || { cat "$work/mime.log" >&2; fail "update-mime-database complained"; }
grep -q 'application/x-notionex-ideas' "$mime/globs2" || fail "no glob for idea files"
grep -qi '\*\.crd' "$mime/globs2" || fail "the glob is not *.CRD"
# The magic: an idea file is told by its signature bytes under any name, and
# other bytes are not taken for one; the .CRD ending alone names the type too.
content_type() {
    XDG_DATA_HOME=$work XDG_DATA_DIRS=$work gio info -a standard::content-type "$1" |
        sed -n 's/^ *standard::content-type: //p'
}
cp "$usr/share/notionex/SAMPLE01.CRD" "$work/by-signature.bin"
head -c 300 /dev/zero | tr '\0' 'x' >"$work/other.bin"
cp "$work/other.bin" "$work/OTHER.CRD"
[ "$(content_type "$work/by-signature.bin")" = application/x-notionex-ideas ] ||
    fail "an idea file under another name is not told by its signature: $(content_type "$work/by-signature.bin")"
[ "$(content_type "$work/other.bin")" != application/x-notionex-ideas ] || fail "other bytes taken for an idea file"
[ "$(content_type "$work/OTHER.CRD")" = application/x-notionex-ideas ] || fail "the .CRD ending does not name the type"

# --- the installed program --------------------------------------------------------
# Run with no hint of the build tree, it must take its data from /usr/share/notionex
# of the DESTDIR: a sample idea file found only there is seeded into the new data
# directory. The file named at start is active (the exit icon is chosen by name).
data=$work/data
cp "$usr/share/notionex/SAMPLE01.CRD" "$usr/share/notionex/ONLYHERE.CRD"
cp "$usr/share/notionex/SAMPLE01.CRD" "$work/MINE.CRD"
printf 'key Enter\nchoose "EXIT  "\nkey Enter\n' >"$work/script.txt"
(cd "$work" && env -u NOTIONEX_SHARE_DIR "$usr/bin/notionex-headless" --dir "$data" \
    --clock "2026-12-22 10:30:00" --open "$work/MINE.CRD" "$work/script.txt") >"$work/run.log" 2>&1 ||
    { cat "$work/run.log" >&2; fail "the installed notionex-headless did not reach the exit icon"; }
[ ! -s "$work/run.log" ] || { cat "$work/run.log" >&2; fail "the installed notionex-headless complained"; }
rm "$usr/share/notionex/ONLYHERE.CRD"
for f in OVL0001.OVL OVL0004.OVL SAMPLE01.CRD ONLYHERE.CRD; do
    [ -f "$data/$f" ] || fail "the installed program did not seed $f from its installed data"
done
# One version everywhere: the project's, both programs' --version, the
# metainfo's release, and (below) the package's and its changelog's.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "no project version in the build's cache: \"$version\""
[ "$("$usr/bin/notionex" --version)" = "notionex $version" ] || fail "notionex --version: $("$usr/bin/notionex" --version)"
[ "$("$usr/bin/notionex-headless" --version)" = "notionex-headless $version" ] || fail "notionex-headless --version"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
gzip -dc "$usr/share/doc/notionex/changelog.gz" | head -n1 | grep -q "^notionex ($version) " ||
    fail "the changelog's first entry is not $version"
"$usr/bin/crdtool" check "$work/MINE.CRD" >/dev/null || fail "the installed crdtool cannot check an idea file"

# --- the command line, the manuals, the completion, private files -------------------
[ "$("$usr/bin/crdtool" --version)" = "crdtool $version" ] || fail "crdtool --version: $("$usr/bin/crdtool" --version)"
# The data directory the installed program made is its owner's alone, and so
# is the sample idea file it seeded; the program's own files are as shipped.
[ "$(stat -c %a "$data")" = 700 ] || fail "the new data directory's mode is $(stat -c %a "$data"), not 700"
[ "$(stat -c %a "$data/SAMPLE01.CRD")" = 600 ] || fail "a seeded idea file's mode is $(stat -c %a "$data/SAMPLE01.CRD")"
# The installed manual pages pass mandoc's lint, and crdtool's names every
# command the installed crdtool has (the full check is ManualPages.*).
command -v mandoc >/dev/null || fail "mandoc is not installed (scripts/install-deps.sh --test)"
for page in notionex notionex-headless crdtool; do
    lint=$(gzip -dc "$usr/share/man/man1/$page.1.gz" | mandoc -Tlint -Wall 2>&1) || true
    [ -z "$lint" ] || fail "mandoc -Tlint on $page.1: $lint"
done
commands=$("$usr/bin/crdtool" --help | sed -n '/^Commands:$/,/^$/s/^  \([a-z-]*\) .*/\1/p')
[ -n "$commands" ] || fail "crdtool --help names no commands"
for c in $commands; do
    gzip -dc "$usr/share/man/man1/crdtool.1.gz" | grep -qF ".BI ${c//-/\\-} " || fail "crdtool.1 lacks the command $c"
done
# The installed completion, loaded by bash-completion as a shell does, offers
# every one of those commands.
if [ -f /usr/share/bash-completion/bash_completion ]; then
    offered=$(bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion; source "$1"
        COMP_WORDS=(crdtool ""); COMP_CWORD=1; COMP_LINE="crdtool "; COMP_POINT=8; _crdtool
        printf "%s\n" "${COMPREPLY[@]}"' bash "$usr/$completion")
    for c in $commands; do
        grep -qx -- "$c" <<<"$offered" || fail "the installed completion does not offer $c: $offered"
    done
else
    fail "bash-completion is not installed (scripts/install-deps.sh --test)"
fi

# --- the Debian package ---------------------------------------------------------------
for i in 0 1; do
    wait "${package_pids[$i]}" || {
        cat "$work/whole.log" "$work/by-run.log" >&2
        fail "a package build failed"
    }
done
package_pids=()
deb_name=notionex_${version}_$(dpkg --print-architecture).deb
deb=$whole/$deb_name
[ -f "$deb" ] || { cat "$work/whole.log" >&2; fail "package.sh built no $deb_name"; }
[ -f "$by_run/$deb_name" ] || { cat "$work/by-run.log" >&2; fail "cpack after run.sh's build built no $deb_name"; }

# Installing right after scripts/run.sh's build built what it installs.
check_installed "$work/run-prefix" "cmake --install after run.sh's build"

# Reproducible: the two builds, in two places and by two routes, are the same bytes.
cmp "$deb" "$by_run/$deb_name" >&2 || fail "two package builds of one commit differ"
echo "install test: two builds of one commit give the same $deb_name ($(stat -c %s "$deb") bytes)"

echo "install test: built $deb_name, holding:"
dpkg-deb -c "$deb" | awk '{print $NF}' | tee "$work/deb-list.txt"
# The files of the install, and only those, with the time stamps of the commit.
grep -v '/$' "$work/deb-list.txt" | sed 's|^\./usr/||' | sort >"$work/deb-files.txt"
printf '%s\n' "${expected_files[@]}" | sort | diff - "$work/deb-files.txt" >&2 ||
    fail "the package's files differ from the list"
stamp=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M')
TZ=UTC dpkg-deb -c "$deb" | awk -v s="$stamp" '$4 " " $5 != s { bad = 1; print } END { exit bad }' >&2 ||
    fail "files in the package are not dated $stamp (SOURCE_DATE_EPOCH)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is $(dpkg-deb -f "$deb" Version), not $version"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
contact=$(sed -n 's/^NOTIONEX_PACKAGE_CONTACT:STRING=//p' "$whole/CMakeCache.txt")
[ "$maintainer" = "$contact" ] || fail "the package's maintainer is \"$maintainer\", not \"$contact\""
[[ $maintainer != *example.* ]] || fail "the package's maintainer is a placeholder: $maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
echo "install test: Depends: $depends"
for lib in libc6 libsdl2 libpng; do
    [[ $depends == *"$lib"* ]] || fail "the package's Depends lacks $lib: $depends"
done

# Hardened as Debian's own programs: position-independent, every symbol bound
# at start (BIND_NOW) and the relocations read-only after (RELRO), the stack
# protector and fortified calls of the C library in, the compilers' notes
# (.comment) stripped, and no path of the build machine inside.
deb_root=$work/deb-root
dpkg-deb -x "$deb" "$deb_root"
for p in notionex notionex-headless crdtool; do
    bin=$deb_root/usr/bin/$p
    # Each listing in a file first: grep -q leaves a pipe early.
    readelf -hdlSW "$bin" >"$work/$p.elf"
    readelf --dyn-syms -W "$bin" >"$work/$p.syms"
    strings -a "$bin" >"$work/$p.strings"
    grep -q 'Type: *DYN (Position-Independent Executable file)' "$work/$p.elf" || fail "$p is not PIE"
    grep -q '(FLAGS) *BIND_NOW' "$work/$p.elf" || fail "$p is not linked with BIND_NOW"
    grep -q '(FLAGS_1) *Flags: NOW PIE' "$work/$p.elf" || fail "$p lacks the NOW and PIE flags"
    grep -q 'GNU_RELRO' "$work/$p.elf" || fail "$p has no RELRO segment"
    ! grep -q ' \.comment ' "$work/$p.elf" || fail "$p keeps its .comment section"
    grep -q ' __stack_chk_fail@' "$work/$p.syms" || fail "$p is not built with the stack protector"
    grep -qE ' __[a-z]+_chk@' "$work/$p.syms" || fail "$p calls no fortified function"
    for path in "$work" "$source_dir"; do
        ! grep -qF "$path" "$work/$p.strings" || fail "$p holds the build's path $path"
    done
done

# apt can resolve every dependency the package names (a simulation: nothing is
# installed or changed).
if command -v apt-get >/dev/null; then
    apt-get -s -q install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt cannot resolve the package"; }
    grep -q '^Inst notionex ' "$work/apt.log" || { cat "$work/apt.log" >&2; fail "apt would not install the package"; }
fi

# AppStream finds the metainfo under its id, and everything it names, in the
# package's tree.
appstreamcli validate-tree --no-net --pedantic "$deb_root" >"$work/validate-tree.log" 2>&1 ||
    { cat "$work/validate-tree.log" >&2; fail "appstreamcli validate-tree refused the package's tree"; }

# lintian has nothing to say about the package, not even pedantic or
# informational tags. (As root it says once on standard error that root is
# not recommended; that line alone is let pass.)
lintian --pedantic -I --fail-on error,warning,info,pedantic "$deb" >"$work/lintian.out" 2>"$work/lintian.err" ||
    { cat "$work/lintian.out" "$work/lintian.err" >&2; fail "lintian failed"; }
grep -v '^running with root privileges is not recommended!$' "$work/lintian.err" >"$work/lintian.rest" || true
if [ -s "$work/lintian.out" ] || [ -s "$work/lintian.rest" ]; then
    cat "$work/lintian.out" "$work/lintian.rest" >&2
    fail "lintian reports the above on $deb_name"
fi
echo "install test: lintian --pedantic -I reports nothing on $deb_name"
