#!/usr/bin/env bash
# Configures (once) and builds the tree into the given folder with the given build type.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build}
type=${2:-Release}
shift 2 || true
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
fi
cmake --build "$dir" -j "$(nproc)"
