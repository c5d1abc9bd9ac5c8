#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite headless through CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" test
"$here/scripts/build.sh" "$here/build" Release
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)" "$@"
