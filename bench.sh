#!/usr/bin/env bash
# Builds in Release with the benchmarks and runs every benchmark, passing its arguments to Google
# Benchmark (./bench.sh --benchmark_filter=Search --benchmark_format=json).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" test >&2
"$here/scripts/build.sh" "$here/build" Release -DTONNELIX_TESTS=ON -DTONNELIX_BENCH=ON \
    -DTONNELIX_SOUND_ROUTES="pulseaudio;pipewire-pulse;pipewire" >&2
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
exec "$here/build/bench/tonnelix_bench" "$@"
