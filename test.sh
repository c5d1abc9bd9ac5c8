#!/usr/bin/env bash
# Installs what the suite needs, builds the program and its tests in Release into build/, and runs
# the whole suite headless through CTest. Its arguments go to ctest (./test.sh -R Store).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" test
# The tests name files, windows and bus arguments in French: a machine whose locale is not UTF-8
# (a fresh root has none set) would hand them on in another character set.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
# The real-sound tests run on every route (see tests/CMakeLists.txt).
"$here/scripts/build.sh" "$here/build" Release -DTONNELIX_TESTS=ON -DTONNELIX_BENCH=OFF \
    -DTONNELIX_SOUND_ROUTES="pulseaudio;pipewire-pulse;pipewire"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)" "$@"
