#!/usr/bin/env bash
# Builds the Debian package as Debian builds its own, and prints its path:
#   package.sh [BUILD_DIR]                   (default: build-deb beside the sources)
#   package.sh --configure-only [BUILD_DIR]  only configures BUILD_DIR so, for
#                                            building and packing by hand (cpack
#                                            takes the time stamps from
#                                            SOURCE_DATE_EPOCH when it runs)
# A release build with Debian's build flags (dpkg-buildflags with all hardening:
# PIE, the strong stack protector, _FORTIFY_SOURCE, full RELRO with BIND_NOW),
# file names of the build machine mapped away and every time stamp taken from
# SOURCE_DATE_EPOCH: set by the caller, else the time of the last commit, else
# the date of the changelog's entry. So two builds of one commit give the same
# bytes, wherever they are built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
configure_only=false
if [ "${1:-}" = --configure-only ]; then
    configure_only=true
    shift
fi
build=${1:-$root/build-deb}
"$root/scripts/install-deps.sh" --package
mkdir -p "$build"
build=$(cd "$build" && pwd)

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)
fi
if [ -z "$SOURCE_DATE_EPOCH" ]; then
    entry=$(sed -n 's/^ -- .*>  //p' "$root/data/packaging/changelog.in" | head -n 1)
    SOURCE_DATE_EPOCH=$(date -u -d "$entry" +%s)
fi
export SOURCE_DATE_EPOCH

# dpkg-buildflags maps the directory it runs in (the sources) to "." in the
# file names the compiler records; the build directory is mapped too. CMake
# reads no CPPFLAGS, so they go with the compiler flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(cd "$root" && dpkg-buildflags --export=sh)"
map="-ffile-prefix-map=$build=build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DNOTIONEX_TESTS=OFF -DNOTIONEX_BENCH=OFF \
    -DCMAKE_C_FLAGS="$CFLAGS $CPPFLAGS $map" -DCMAKE_CXX_FLAGS="$CXXFLAGS $CPPFLAGS $map" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
$configure_only && exit 0
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >"$build/build.log" 2>&1 ||
    { cat "$build/build.log" >&2; echo "package.sh: the build failed" >&2; exit 1; }
(cd "$build" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build") >"$build/cpack.log" 2>&1 ||
    { cat "$build/cpack.log" >&2; echo "package.sh: cpack -G DEB failed" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/notionex_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { cat "$build/cpack.log" >&2; echo "package.sh: no $(basename "$deb") was built" >&2; exit 1; }
echo "$deb"
