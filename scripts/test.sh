#!/usr/bin/env bash
# Checks the formatting, builds every target under AddressSanitizer and
# UndefinedBehaviorSanitizer with warnings as errors, and runs every test (unit
# tests, headless flows, the golden screens, the include directions, the real
# window under Xvfb, the short fuzz runs).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test

# Code that clang-format (with the committed .clang-format) would change fails
# the run; `clang-format -i FILE` formats it.
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- src tests bench |
    grep -E '\.(c|cpp|h)$' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
if ! clang-format --dry-run --Werror "${sources[@]}"; then
    echo "test.sh: the files above are not formatted: run clang-format -i on them" >&2
    exit 1
fi

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DNOTIONEX_SANITIZE=ON -DNOTIONEX_WERROR=ON >/dev/null
cmake --build build-test -j"$(nproc)"
cd build-test
ctest --output-on-failure -j"$(nproc)" --timeout 900
