#!/usr/bin/env bash
# CPU of the real program at rest under Xvfb, its library screen shown (the title animating) and
# nothing played: each thread's time on a core over SECONDS, from the kernel's scheduler counts
# (nanoseconds), as a share of one core. Then the same for its floors (bench/title_floor.cpp): a
# bare Qt window whose heading is recoloured every 150 ms as the welcome title is, and the same
# window still. Usage: bench/idle_cpu.sh BUILD_DIR [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
seconds=${2:-60}
source "$here/scripts/xvfb.sh"
start_plain_desktop
mkdir -p "$work/image" && cp "$here/image/TONNELIX.png" "$work/image/"

threads() {  # tid, nanoseconds on a core, name
    for task in /proc/$app_pid/task/*; do
        echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat") $(tr ' ' '_' <"$task/comm")"
    done | sort
}
# Measures the program already started as app_pid, whose window is titled $1; $2 says whether
# each thread is shown.
measure() {
    wait_window "$1" >/dev/null
    sleep 2  # past the first frames
    threads >"$work/before"
    sleep "$seconds"
    threads >"$work/after"
    join "$work/before" "$work/after" | awk -v s="$seconds" -v each="$2" -v name="$3" '
        { share = 100 * ($4 - $2) / 1e9 / s; total += share
          if (each) printf "%-18s %6.3f %%\n", $3, share }
        END { printf "%-18s %6.3f %% of one core over %d s\n", name, total, s }'
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
}

(cd "$work" && exec "$build/tonnelix" 2>/dev/null) &
app_pid=$!
measure Tonnelix 1 "whole process"
"$build/bench/title_floor" 2>/dev/null &
app_pid=$!
measure Floor 0 "floor, recoloured"
"$build/bench/title_floor" still 2>/dev/null &
app_pid=$!
measure Floor 0 "floor, still"
