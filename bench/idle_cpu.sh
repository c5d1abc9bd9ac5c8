#!/usr/bin/env bash
# CPU of the real program at rest under Xvfb, its library screen shown (the title animating) and
# nothing played: each thread's time on a core over SECONDS, from the kernel's scheduler counts
# (nanoseconds), as a share of one core. Usage: bench/idle_cpu.sh BUILD_DIR [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
seconds=${2:-60}
source "$here/scripts/xvfb.sh"
make_scratch
start_xvfb
start_session_bus
export SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM
mkdir -p "$work/image" && cp "$here/image/TONNELIX.png" "$work/image/"
(cd "$work" && exec "$build/tonnelix" 2>/dev/null) &
app_pid=$!
wait_window Tonnelix >/dev/null
sleep 2  # past the first frames

threads() {  # tid, nanoseconds on a core, name
    for task in /proc/$app_pid/task/*; do
        echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat") $(tr ' ' '_' <"$task/comm")"
    done | sort
}
threads >"$work/before"
sleep "$seconds"
threads >"$work/after"
join "$work/before" "$work/after" | awk -v s="$seconds" '
    { share = 100 * ($4 - $2) / 1e9 / s; total += share; printf "%-18s %6.3f %%\n", $3, share }
    END { printf "%-18s %6.3f %% of one core over %d s\n", "whole process", total, s }'
