#!/usr/bin/env bash
# Builds NOTIONEX (release) with its headless runner and crdtool in build/, and
# starts it; the arguments go to the program (`scripts/run.sh FILE` opens the
# idea file FILE, named from the directory the script is run in).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target notionex notionex-headless crdtool
exec "$root/build/notionex" "$@"
