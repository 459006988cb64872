#!/usr/bin/env bash
# Builds NOTIONEX (release) and starts it. Extra arguments are ignored by the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target notionex
exec build/notionex
