#!/usr/bin/env bash
# Installing and packaging: `cmake --install` into a scratch DESTDIR puts every
# file in its place, the desktop entry validates, the MIME type is taken by the
# MIME database and tells an idea file by its signature bytes, the installed
# headless runner finds the installed data (not the build tree's) and opens a
# file named at start; `cpack -G DEB` builds a package holding the same files,
# whose library dependencies are filled in.
#
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

source "$(dirname "$0")/../../scripts/require_tools.sh"
# CPack's dpkg-shlibdeps step finds the programs with `file` and reads them with objdump.
require_tools cmake cpack desktop-file-validate update-mime-database gio identify groff dpkg-deb dpkg-shlibdeps \
    objdump file lintian appstreamcli

# --- cmake --install ------------------------------------------------------------
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }

usr=$root/usr
expected_files=(
    bin/notionex bin/notionex-headless bin/crdtool
    share/notionex/OVL0001.OVL share/notionex/OVL0002.OVL share/notionex/OVL0003.OVL
    share/notionex/OVL0004.OVL share/notionex/OVL0005.OVL
    share/notionex/SAMPLE01.CRD share/notionex/SAMPLE02.CRD share/notionex/SAMPLE03.CRD
    share/applications/notionex.desktop
    share/mime/packages/notionex.xml
    share/metainfo/notionex.metainfo.xml
    share/man/man1/notionex.1.gz share/man/man1/notionex-headless.1.gz share/man/man1/crdtool.1.gz
    share/doc/notionex/copyright share/doc/notionex/changelog.gz
)
for size in 48 128 256; do
    expected_files+=(share/icons/hicolor/${size}x${size}/apps/notionex.png
                     share/icons/hicolor/${size}x${size}/mimetypes/application-x-notionex-ideas.png)
done
# crdtool's bash completion, where bash-completion looks for it.
completion=share/bash-completion/completions/crdtool
expected_files+=("$completion")

for f in "${expected_files[@]}"; do
    [ -f "$usr/$f" ] || fail "not installed: /usr/$f"
done
for p in notionex notionex-headless crdtool; do
    [ -x "$usr/bin/$p" ] || fail "/usr/bin/$p is not executable"
done
# Nothing else is installed.
(cd "$usr" && find . -type f | sed 's|^\./||' | sort) >"$work/installed.txt"
printf '%s\n' "${expected_files[@]}" | sort >"$work/expected.txt"
diff "$work/expected.txt" "$work/installed.txt" >&2 || fail "the installed files differ from the list above"
# The shipped data is the build's, byte for byte.
for f in "$build"/share/*; do
    cmp -s "$f" "$usr/share/notionex/$(basename "$f")" || fail "share/notionex/$(basename "$f") differs"
done

# Each icon is a PNG of its size.
for size in 48 128 256; do
    got=$(identify -format '%m %wx%h' "$usr/share/icons/hicolor/${size}x${size}/apps/notionex.png")
    [ "$got" = "PNG ${size}x${size}" ] || fail "the ${size} px icon is \"$got\""
done

# The man pages are well-formed for man (no warnings from the formatter).
for page in notionex notionex-headless crdtool; do
    warnings=$(gzip -dc "$usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "man page $page.1: $warnings"
done

# --- the AppStream metainfo ---------------------------------------------------------
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/notionex.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli validate refused the metainfo"; }
echo "install test: appstreamcli validate: $(cat "$work/appstream.log")"
grep -q '<launchable type="desktop-id">notionex.desktop</launchable>' "$usr/share/metainfo/notionex.metainfo.xml" ||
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
grep -q "<release version=\"$version\"" "$usr/share/metainfo/notionex.metainfo.xml" || fail "the metainfo's release is not $version"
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

# --- cpack -G DEB ---------------------------------------------------------------------
pack=$work/pack
mkdir -p "$pack"
(cd "$pack" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$pack") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$(find "$pack" -maxdepth 1 -name 'notionex_*.deb' | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log" >&2; fail "no notionex_*.deb was built"; }
echo "install test: built $(basename "$deb"), holding:"
dpkg-deb -c "$deb" | awk '{print $NF}' | tee "$work/deb-list.txt"
for f in "${expected_files[@]}"; do
    grep -qx "\./usr/$f" "$work/deb-list.txt" || fail "the package lacks /usr/$f"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "install test: Depends: $depends"
for lib in libc6 libsdl2 libpng; do
    [[ $depends == *"$lib"* ]] || fail "the package's Depends lacks $lib: $depends"
done
# apt can resolve every dependency the package names (a simulation: nothing is
# installed or changed).
if command -v apt-get >/dev/null; then
    apt-get -s -q install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt cannot resolve the package"; }
    grep -q '^Inst notionex ' "$work/apt.log" || { cat "$work/apt.log" >&2; fail "apt would not install the package"; }
fi

# lintian finds no error and no warning in the package. (As root it says once
# on standard error that root is not recommended; that line alone is let pass.)
lintian --fail-on error,warning "$deb" >"$work/lintian.out" 2>"$work/lintian.err" ||
    { cat "$work/lintian.out" "$work/lintian.err" >&2; fail "lintian failed"; }
grep -v '^running with root privileges is not recommended!$' "$work/lintian.err" >"$work/lintian.rest" || true
if [ -s "$work/lintian.out" ] || [ -s "$work/lintian.rest" ]; then
    cat "$work/lintian.out" "$work/lintian.rest" >&2
    fail "lintian reports the above on $(basename "$deb")"
fi
echo "install test: lintian reports nothing on $(basename "$deb")"
