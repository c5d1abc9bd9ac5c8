#!/usr/bin/env bash
# Start-up of Tonnelix next to a bare Qt window (one list view over a string model), measured side
# by side under Xvfb in interleaved rounds after one warm-up round: from just before exec to the
# event loop's first turn, to the window mapped, and to its first painted frame (medians), and the
# resident memory once idle and the most it ever held (medians); for Tonnelix also when its library
# has been read whole. Tonnelix starts on libraries of 0, 20,000, 100,000 and 1,000,000 songs (titles
# as users have them, bench/fixture_library.h), the bare window with 0 and 20,000 strings; then with
# words in Arial above its list, and with those and SDL2_mixer linked as well (the floor of this
# stack), with 0, 20,000, 100,000 and 1,000,000 strings. Shutting down is not counted.
# Usage: bench/startup.sh BUILD_DIR [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
rounds=${2:-9}
source "$here/scripts/xvfb.sh"
source "$here/bench/start_figures.sh"
make_scratch
start_xvfb
start_session_bus
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy

# One library per size, each with the logo.
make_libraries 0 20000 100000 1000000

names=(bare_window bare_window_20000 bare_window_text bare_window_sdl_text bare_window_sdl_text_20000
    bare_window_sdl_text_100000 bare_window_sdl_text_1000000
    tonnelix_0 tonnelix_20000 tonnelix_100000 tonnelix_1000000)
run_one() {  # name -> "loop mapped painted settled rss_kib peak_kib"
    local start report dir=$work program=$build/bench/startup_probe args=()
    case $1 in
        bare_window) program=$build/bench/bare_window ;;
        bare_window_20000) program=$build/bench/bare_window args=(20000) ;;
        bare_window_text) program=$build/bench/bare_window args=(0 text) ;;
        bare_window_sdl_text) program=$build/bench/bare_window_sdl args=(0 text) ;;
        bare_window_sdl_text_*) program=$build/bench/bare_window_sdl args=("${1##*_}" text) ;;
        tonnelix_*) dir=$work/library_${1#tonnelix_} ;;
    esac
    start=$(date +%s%N)
    report=$(cd "$dir" && "$program" "${args[@]}" 2>&1 >/dev/null)
    awk -v start="$start" '
        /^running_at / { loop = ($2 - start) / 1e6 }
        /^mapped_at /  { mapped = ($2 - start) / 1e6 }
        /^painted_at / { painted = ($2 - start) / 1e6 }
        /^settled_at / { settled = ($2 - start) / 1e6 }
        /^idle_rss_kib / { rss = $2 }
        /^peak_rss_kib / { peak = $2 }
        END { printf "%.1f %.1f %.1f %.1f %d %d\n", loop, mapped, painted, settled, rss, peak }' <<<"$report"
}
for name in "${names[@]}"; do run_one "$name" >/dev/null; done  # warm-up
for round in $(seq "$rounds"); do
    for name in "${names[@]}"; do echo "$name $(run_one "$name")"; done
done >"$work/figures"

printf '%-30s %10s %10s %12s %12s %12s %12s\n' "" "first turn" "mapped" "first paint" \
    "all read" "idle RSS" "peak RSS"
for name in "${names[@]}"; do
    col() { awk -v n="$name" -v c="$1" '$1 == n { print $c }' "$work/figures" | median; }
    printf '%-30s %7.1f ms %7.1f ms %9.1f ms %9.1f ms %8.1f MiB %8.1f MiB\n' "$name" "$(col 2)" \
        "$(col 3)" "$(col 4)" "$(col 5)" "$(echo "$(col 6) / 1024" | bc -l)" \
        "$(echo "$(col 7) / 1024" | bc -l)"
done
