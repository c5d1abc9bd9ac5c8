#!/usr/bin/env bash
# Cross-builds Tonnelix for Windows x86-64 into a folder (default build-windows/), against the
# libraries scripts/windows/libraries.sh finds. Any further arguments go to CMake; JOBS (default:
# every core) caps the build's jobs.
# Usage: scripts/windows/build.sh [DIR [CMAKE_ARGUMENT...]]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
"$here/scripts/setup.sh" windows
dir=${1:-$here/build-windows}
shift || true
libraries=$("$here/scripts/windows/libraries.sh")
# scripts/build.sh configures the folder anew whenever these arguments change.
nice -n 10 "$here/scripts/build.sh" "$dir" Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/scripts/windows/toolchain.cmake" \
    -DTONNELIX_WINDOWS_LIBRARIES="$libraries" -DTONNELIX_BENCH=OFF "$@"
