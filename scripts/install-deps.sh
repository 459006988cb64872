#!/usr/bin/env bash
# Installs the Debian packages NOTIONEX needs, but only those that are missing:
#   install-deps.sh --run      what building and running the program need (scripts/run.sh)
#   install-deps.sh --package  those and what building the Debian package adds (scripts/package.sh)
#   install-deps.sh --test     all of those and what the tests add (scripts/test.sh; the default)
# Uses sudo when not run as root; without sudo, says what to run as root and stops.
set -euo pipefail

# Building (compiler, CMake, the libraries, the fonts rasterised at build time,
# GoogleTest and Google Benchmark, so that every target of the build configures)
# and running. One group a line.
run_packages=(
    build-essential cmake pkg-config
    libsdl2-dev libx11-dev libfreetype-dev libpng-dev zlib1g-dev libcups2-dev libcairo2-dev
    fonts-liberation fonts-dejavu-core console-setup-linux
    libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev
)

# What building the Debian package adds: dpkg-buildflags and dpkg-shlibdeps,
# and `file`, with which CPack finds the programs to strip and read.
package_packages=(dpkg-dev file)

# What the tests add. One group a line.
test_packages=(
    clang libclang-rt-14-dev clang-format lld
    xvfb xdotool xclip x11-apps x11-utils imagemagick openbox
    cups printer-driver-cups-pdf poppler-utils
    desktop-file-utils shared-mime-info libglib2.0-bin groff-base
    lintian appstream librsvg2-bin
    mandoc man-db bash-completion
    cmark-gfm
    weston
    debootstrap
    sqlite3 ripgrep
    syncthing curl
)

case ${1:---test} in
--run) packages=("${run_packages[@]}") ;;
--package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
--test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: install-deps.sh [--run|--package|--test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps.sh: these Debian packages are missing: ${missing[*]}" >&2
        echo "install-deps.sh: you are not root and this machine has no sudo, so they cannot be installed from here." >&2
        echo "install-deps.sh: as root, run:" >&2
        echo "    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    # sudo resets the environment: the setting is passed through env.
    as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
else
    as_root=(env DEBIAN_FRONTEND=noninteractive)
fi

echo "Installing missing packages: ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# apt's output is kept quiet when all goes well and shown when it fails.
run_apt() {
    if ! "${as_root[@]}" apt-get "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "install-deps.sh: apt-get $1 failed (its output is above)" >&2
        exit 1
    fi
}
run_apt update -q
run_apt install -y -q --no-install-recommends "${missing[@]}"
