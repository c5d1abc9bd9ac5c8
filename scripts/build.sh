#!/usr/bin/env bash
# Configures the given folder with exactly the given build type and CMake arguments, and builds it.
#   scripts/build.sh DIR TYPE [CMAKE_ARGUMENTS…]
# A folder follows what it is given: when the type, the arguments or the compilers (CC, CXX)
# differ from those it was last configured with, its CMake cache is made anew from them, so no
# option of an earlier configuration stays behind. Its objects are kept, and only those whose
# commands changed are compiled again. JOBS (default: every core) caps the build's jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build}
type=${2:-Release}
shift 2 || true
mkdir -p "$dir"
stamp=$dir/.tonnelix-configuration
wanted=$(printf '%s\n' "CC=${CC:-}" "CXX=${CXX:-}" "-DCMAKE_BUILD_TYPE=$type" "$@")
if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
    rm -f "$stamp" "$dir/CMakeCache.txt"
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
    printf '%s\n' "$wanted" >"$stamp"
fi
cmake --build "$dir" -j "${JOBS:-$(nproc)}"
