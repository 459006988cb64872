#!/usr/bin/env bash
# A newcomer's machine, checked by hand (as root; it takes a while): builds a
# minimal Debian bookworm root with debootstrap (--variant=minbase, plus git),
# clones this repository's current commit into it, and runs the README's test
# command there twice, each in a fresh copy of that root:
#   1. as root: scripts/run.sh --version (the build and run packages only), then
#      scripts/test.sh;
#   2. as a plain user without sudo: scripts/install-deps.sh names the one apt
#      command to run as root, root runs it, then the user runs scripts/test.sh.
# Prints each result and how long it took; the logs stay in the work directory
# (the roots are removed at the end).
#
#   scripts/fresh_root_check.sh [WORK_DIR]     (default: a new notionex-fresh-root.* in /var/tmp)
#
# The packages come from the Debian mirror this machine's apt uses (or
# $NOTIONEX_MIRROR). Everything runs in a mount namespace of its own, so the
# /proc, /sys and /dev mounts of the roots vanish with it even if the script is
# killed; they are unmounted on the way out as well. The runs use six
# processors (taskset), as the builds of other work on the machine expect.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
fail() {
    echo "fresh_root_check: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || fail "run it as root (debootstrap and chroot need it)"
source "$repo/scripts/require_tools.sh"
require_tools debootstrap chroot unshare taskset git

# Into a private mount namespace first.
if [ -z "${NOTIONEX_FRESH_ROOT_NS:-}" ]; then
    exec env NOTIONEX_FRESH_ROOT_NS=1 unshare --mount --propagation private "$0" "$@"
fi

# The first bookworm mirror in apt's sources (one-line or deb822 format).
apt_mirror() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
            /(^|\n)Suites:[^\n]*(^| )bookworm( |\n|$)/ {
                for (i = 1; i <= NF; ++i) if ($i ~ /^URIs:/) { split($i, u, " "); print u[2]; exit } }' "$f"
    done
}
mirror=${NOTIONEX_MIRROR:-$(apt_mirror | head -n1)}
[ -n "$mirror" ] || fail "no bookworm mirror in /etc/apt/sources.list*; set NOTIONEX_MIRROR"

work=${1:-$(mktemp -d -p /var/tmp notionex-fresh-root.XXXXXX)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
commit=$(git -C "$repo" rev-parse HEAD)

mounts=()
# Ends every process still running inside a root (a scheduler or X server a
# test left), then unmounts that root's file systems, innermost first.
release_root() {
    local root=$1 p i
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -9 "${p#/proc/}" 2>/dev/null || true
    done
    for ((i = ${#mounts[@]} - 1; i >= 0; --i)); do
        case ${mounts[i]} in
        "$root"/*) umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true ;;
        *) continue ;;
        esac
        unset 'mounts[i]'
    done
    mounts=("${mounts[@]}")
}
cleanup() {
    local root
    for root in "$work/base" "$work/as-root" "$work/as-user"; do release_root "$root"; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mount_into() {  # mount_into ROOT: what the tests need of a running system
    local root=$1
    mount -t proc proc "$root/proc" && mounts+=("$root/proc")
    mount -t sysfs sysfs "$root/sys" && mounts+=("$root/sys")
    mount --bind /dev "$root/dev" && mounts+=("$root/dev")
    mount -t devpts devpts "$root/dev/pts" -o newinstance,ptmxmode=0666 && mounts+=("$root/dev/pts")
    mount -t tmpfs tmpfs "$root/dev/shm" && mounts+=("$root/dev/shm")
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}

in_root() {  # in_root ROOT COMMAND...: as root inside ROOT, on six processors
    local root=$1
    shift
    taskset -c 0-5 chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 TERM=dumb "$@"
}

as_user() {  # as_user ROOT COMMAND: COMMAND in bash as the plain user "newcomer", in its home
    local root=$1
    shift
    in_root "$root" su - newcomer -c "$1"
}

# A result line: NAME, exit status, seconds, and how many packages ROOT then has.
results=()
record() {  # record NAME STATUS SECONDS ROOT
    results+=("$(printf '%-34s %-11s %3d min %02d s, %4d packages installed' "$1" \
        "$([ "$2" -eq 0 ] && echo passed || echo "FAILED ($2)")" $(($3 / 60)) $(($3 % 60)) \
        "$(chroot "$4" dpkg-query -W -f '.\n' | wc -l)")")
}

echo "fresh_root_check: work directory $work; commit $commit"
echo "fresh_root_check: debootstrap bookworm (minbase, git) from the system's mirror ..."
start=$SECONDS
debootstrap --variant=minbase --include=git bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log" >&2; fail "debootstrap failed (log: $work/debootstrap.log)"; }
record "debootstrap" 0 $((SECONDS - start)) "$work/base"
git clone -q --bare --no-local "$repo" "$work/base/srv/notionex.git"
git -C "$work/base/srv/notionex.git" update-ref refs/heads/checked "$commit"
chmod -R a+rX "$work/base/srv/notionex.git"
chroot "$work/base" useradd --create-home --shell /bin/bash newcomer
rm -rf "$work/as-root" "$work/as-user"
cp -a "$work/base" "$work/as-root"
cp -a "$work/base" "$work/as-user"
# The plain user's copy of the repository is the user's own (git refuses to
# read one that another user owns).
chroot "$work/as-user" chown -R newcomer:newcomer /srv/notionex.git
clone='git clone -q --branch checked /srv/notionex.git notionex'

# 1. As root.
echo "fresh_root_check: as root: scripts/run.sh --version, scripts/test.sh ..."
mount_into "$work/as-root"
start=$SECONDS
status=0
in_root "$work/as-root" bash -c "cd /root && $clone && notionex/scripts/run.sh --version" >"$work/as-root.log" 2>&1 ||
    status=$?
record "as root: scripts/run.sh --version" "$status" $((SECONDS - start)) "$work/as-root"
if [ "$status" -eq 0 ]; then
    start=$SECONDS
    in_root "$work/as-root" bash -c "cd /root/notionex && scripts/test.sh" >>"$work/as-root.log" 2>&1 || status=$?
    record "as root: scripts/test.sh" "$status" $((SECONDS - start)) "$work/as-root"
fi
tail -n 4 "$work/as-root.log"
release_root "$work/as-root"

# 2. As a plain user: the apt command install-deps.sh names, run by root, then
# the test command as the user.
echo "fresh_root_check: as a plain user: scripts/test.sh ..."
mount_into "$work/as-user"
start=$SECONDS
status=0
as_user "$work/as-user" "$clone" >"$work/as-user.log" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
    as_user "$work/as-user" "notionex/scripts/install-deps.sh --test" >>"$work/as-user.log" 2>&1 || true
    apt_command=$(sed -n 's/^    \(apt-get update && .*\)$/\1/p' "$work/as-user.log" | tail -n1)
    if [ -z "$apt_command" ]; then
        echo "fresh_root_check: install-deps.sh named no apt command for the plain user" >>"$work/as-user.log"
        status=1
        record "as root: install-deps.sh's command" "$status" $((SECONDS - start)) "$work/as-user"
    else
        echo "fresh_root_check: root runs: $apt_command" | tee -a "$work/as-user.log"
        in_root "$work/as-user" bash -c "$apt_command" >>"$work/as-user.log" 2>&1 || status=$?
        record "as root: install-deps.sh's command" "$status" $((SECONDS - start)) "$work/as-user"
    fi
fi
if [ "$status" -eq 0 ]; then
    start=$SECONDS
    as_user "$work/as-user" "cd notionex && scripts/test.sh" >>"$work/as-user.log" 2>&1 || status=$?
    record "as a plain user: scripts/test.sh" "$status" $((SECONDS - start)) "$work/as-user"
fi
tail -n 4 "$work/as-user.log"
release_root "$work/as-user"

# The roots go once nothing is mounted in them any more; the logs stay.
for root in "$work/base" "$work/as-root" "$work/as-user"; do
    grep -q " $root/" /proc/self/mounts || rm -rf --one-file-system "$root"
done

echo "fresh_root_check: results (commit $commit; logs in $work):"
printf '  %s\n' "${results[@]}"
for r in "${results[@]}"; do [[ $r == *FAILED* ]] && exit 1; done
[[ ${results[-1]} == "as a plain user: scripts/test.sh"* ]] || exit 1
