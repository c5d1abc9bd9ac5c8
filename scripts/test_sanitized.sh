#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and
# runs it through CTest; any report fails the run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" test
# The tests name files, windows and bus arguments in French: a machine whose locale is not UTF-8
# (a fresh root has none set) would hand them on in another character set.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
# The real-sound tests on every route (see tests/CMakeLists.txt).
routes="pulseaudio;pipewire-pulse;pipewire"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
# -O1, the sanitizers' usual level, and line tables only (-g1), which is all a report's stack
# needs: the suite builds much faster than at -O2 -g, and its reports name the same lines.
"$here/scripts/build.sh" "$here/build-asan" RelWithDebInfo \
    -DTONNELIX_TESTS=ON -DTONNELIX_BENCH=OFF -DTONNELIX_SOUND_ROUTES="$routes" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$here/build-asan" --output-on-failure -j "$(nproc)" "$@"
