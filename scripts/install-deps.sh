#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, but only
# those that are missing. Uses sudo when not run as root; without sudo, says what
# to run as root and stops.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libsdl2-dev libfreetype-dev fonts-liberation fonts-dejavu-core libpng-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev
    clang libclang-rt-14-dev clang-format
    console-setup-linux
    xvfb xdotool x11-apps x11-utils imagemagick openbox
    cups printer-driver-cups-pdf libcups2-dev poppler-utils libcairo2-dev
    desktop-file-utils shared-mime-info libglib2.0-bin dpkg-dev groff-base
)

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
