#!/usr/bin/env bash
# The first frame as the user sees it: each program is started twice in a row under Xvfb, and the
# second start is watched from outside by bench/frame_watch (its window mapped, then its area
# grabbed every 5 ms until something is painted in it), in interleaved rounds. Beside Tonnelix on
# an empty library and on 1,000,000 songs: the bare Qt list window, and the bare window with words
# linked to SDL2_mixer (the floor of this stack), also at Tonnelix's own size: the first frame of
# a bigger window fills a bigger backing store, whose pages are touched for the first time then.
# Also the resident memory once idle, as each program's own probe reads it. Medians. With a
# second build folder BEFORE, its Tonnelix is started in the same rounds too (before_tonnelix_*),
# so a change is measured against what came before it under the same load.
# Usage: bench/first_frame.sh BUILD_DIR [ROUNDS] [BEFORE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
rounds=${2:-7}
before=${3:+$(realpath "$3")}
source "$here/scripts/xvfb.sh"
source "$here/bench/start_figures.sh"
make_scratch
start_xvfb
start_session_bus
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy

# One library per size, each with the logo.
make_libraries 0 1000000

names=(bare_window bare_window_sdl_text bare_window_sdl_text_sized tonnelix_0 tonnelix_1000000)
[ -z "$before" ] || names+=(before_tonnelix_0 before_tonnelix_1000000)
launch() {  # name -> "mapped painted idle_rss_kib", as seen on the launch
    local dir=$work program=$build/bench/startup_probe args=() report
    case $1 in
        bare_window) program=$build/bench/bare_window ;;
        bare_window_sdl_text) program=$build/bench/bare_window_sdl args=(0 text) ;;
        # Tonnelix's window on an empty library, in Liberation's Arial and Courier New.
        bare_window_sdl_text_sized) program=$build/bench/bare_window_sdl args=(0 text -geometry 720x950) ;;
        tonnelix_*) dir=$work/library_${1#tonnelix_} ;;
        before_tonnelix_*) dir=$work/library_${1#before_tonnelix_} program=$before/bench/startup_probe ;;
    esac
    report=$(cd "$dir" && "$build/bench/frame_watch" "$program" "${args[@]}" 2>&1)
    awk '
        /^seen_mapped_ms / { mapped = $2 }
        /^seen_painted_ms / { painted = $2 }
        /^idle_rss_kib / { rss = $2 }
        END { printf "%.1f %.1f %d\n", mapped, painted, rss }' <<<"$report"
}
for round in $(seq "$rounds"); do
    for name in "${names[@]}"; do
        launch "$name" >/dev/null  # the first launch: the files it reads come into the cache
        echo "$name $(launch "$name")"
    done
done >"$work/figures"

printf '%-28s %10s %12s %10s\n' "" "mapped" "first frame" "idle RSS"
for name in "${names[@]}"; do
    col() { awk -v n="$name" -v c="$1" '$1 == n { print $c }' "$work/figures" | median; }
    printf '%-28s %7.1f ms %9.1f ms %6.1f MiB\n' "$name" "$(col 2)" "$(col 3)" \
        "$(echo "$(col 4) / 1024" | bc -l)"
done
