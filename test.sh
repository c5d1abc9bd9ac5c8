#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite headless through CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" test
# The real-sound tests on every route (see tests/CMakeLists.txt), also in a build folder that was
# configured with fewer.
routes="pulseaudio;pipewire-pulse;pipewire"
if [ -f "$here/build/CMakeCache.txt" ]; then cmake "$here/build" -DTONNELIX_SOUND_ROUTES="$routes" >/dev/null; fi
"$here/scripts/build.sh" "$here/build" Release -DTONNELIX_SOUND_ROUTES="$routes"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)" "$@"
