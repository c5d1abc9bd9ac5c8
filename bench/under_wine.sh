#!/usr/bin/env bash
# Start-up and idle CPU of Tonnelix under Wine, beside the same program on Linux and beside a bare
# Qt window (one list view over a string model) on each, under one Xvfb in interleaved rounds after
# one warm-up round, by the probes of bench/startup.sh: from just before the start to the event
# loop's first turn, to the window mapped, to its first painted frame, and to the library read
# whole (medians), on libraries of 0 and 20,000 songs. Then each program at rest for SECONDS, its
# library screen shown: its own threads' time on a core (the kernel's scheduler counts) as a share
# of one core, and under Wine the wineserver's beside it, which does the program's waits and
# messages.
# WINDOWS_BUILD: scripts/windows/build.sh DIR -DTONNELIX_BENCH=ON; LINUX_BUILD: scripts/build.sh.
# Usage: bench/under_wine.sh WINDOWS_BUILD LINUX_BUILD [ROUNDS] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
windows=$(realpath "$1")
linux=$(realpath "$2")
rounds=${3:-7}
seconds=${4:-30}
wine=$here/scripts/windows/wine.sh
source "$here/scripts/xvfb.sh"
start_plain_desktop
export WINEPREFIX=$work/prefix
"$here/scripts/windows/wine_prefix.sh" "$WINEPREFIX"
trap 'kill "${app_pid:-}" "${xvfb_pid:-}" "${bus_pid:-}" 2>/dev/null || true
      wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
wineserver -p  # one server for every start, as a desktop session has
# Wine's own services (its desktop on this display, its RPC server) started once, before any figure.
"$wine" "$windows/bench/bare_window.exe" >/dev/null 2>&1 </dev/null

for songs in 0 20000; do
    dir="$work/library_$songs"
    mkdir -p "$dir/image" && cp "$here/image/TONNELIX.png" "$dir/image/"
    "$linux/bench/make_library" "$dir/tonnelix.db" "$songs"
done

names=(linux/bare_window linux/bare_window_20000 linux/tonnelix_0 linux/tonnelix_20000
    wine/bare_window wine/bare_window_20000 wine/tonnelix_0 wine/tonnelix_20000)
run_one() {  # name -> "loop mapped painted settled"
    local start report dir=$work side=${1%%/*} what=${1#*/} program args=() run=()
    case $what in
        bare_window) program=bare_window ;;
        bare_window_20000) program=bare_window args=(20000) ;;
        tonnelix_*) program=startup_probe dir=$work/library_${what#tonnelix_} ;;
    esac
    if [ "$side" = wine ]; then
        run=("$wine" "$windows/bench/$program.exe")
    else
        run=("$linux/bench/$program")
    fi
    # Read from a file once the probe says its last line, not from a pipe up to its end: under Wine
    # a process may linger after its last line (the C++ runtime's exit in its DLL), and Wine's own
    # services would hold a pipe open.
    start=$(date +%s%N)
    (cd "$dir" && exec "${run[@]}" "${args[@]}" >/dev/null 2>"$work/report") &
    local pid=$! waited
    for waited in $(seq 600); do
        grep -q '^peak_rss_kib ' "$work/report" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    report=$(cat "$work/report")
    awk -v start="$start" '
        /^running_at / { loop = ($2 - start) / 1e6 }
        /^mapped_at /  { mapped = ($2 - start) / 1e6 }
        /^painted_at / { painted = ($2 - start) / 1e6 }
        /^settled_at / { settled = ($2 - start) / 1e6 }
        END { printf "%.1f %.1f %.1f %.1f\n", loop, mapped, painted, settled }' <<<"$report"
}
for name in "${names[@]}"; do run_one "$name" >/dev/null; done  # warm-up
for round in $(seq "$rounds"); do
    for name in "${names[@]}"; do echo "$name $(run_one "$name")"; done
done >"$work/figures"

source "$here/bench/start_figures.sh"  # median
echo "start-up, medians of $rounds rounds"
printf '%-24s %10s %10s %12s %12s\n' "" "first turn" "mapped" "first paint" "all read"
for name in "${names[@]}"; do
    col() { awk -v n="$name" -v c="$1" '$1 == n { print $c }' "$work/figures" | median; }
    printf '%-24s %7.1f ms %7.1f ms %9.1f ms %9.1f ms\n' "$name" "$(col 2)" "$(col 3)" "$(col 4)" \
        "$(col 5)"
done

busy_ns() {  # pid -> nanoseconds on a core of all its threads
    local total=0 task
    for task in /proc/"$1"/task/*; do
        total=$((total + $(cut -d' ' -f1 "$task/schedstat")))
    done
    echo "$total"
}
of_this_prefix() {  # pids -> the one whose environment names this WINEPREFIX
    local p
    for p in $1; do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$p"
    done | tail -1
}
share() { echo "scale=3; 100 * ($2 - $1) / 1000000000 / $seconds" | bc -l; }
echo "at rest, the library screen shown, over $seconds s (% of one core)"
idle_one() {  # side
    local pid server= before after server_before server_after
    mkdir -p "$work/idle_$1/image" && cp "$here/image/TONNELIX.png" "$work/idle_$1/image/"
    if [ "$1" = wine ]; then
        (cd "$work/idle_$1" && exec "$wine" "$windows/tonnelix.exe" 2>/dev/null) &
    else
        (cd "$work/idle_$1" && exec "$linux/tonnelix" 2>/dev/null) &
    fi
    app_pid=$!
    wait_window Tonnelix >/dev/null
    sleep 2  # past the first frames
    # Under Wine the Windows program is a process of its own, started by Wine's loader; it and
    # the wineserver are known by this prefix, as other Wine sessions may run beside.
    pid=$app_pid
    if [ "$1" = wine ]; then
        pid=$(of_this_prefix "$(pgrep -f "^$windows/tonnelix.exe")")
        server=$(of_this_prefix "$(pgrep wineserver)")
    fi
    before=$(busy_ns "$pid")
    [ -z "$server" ] || server_before=$(busy_ns "$server")
    sleep "$seconds"
    after=$(busy_ns "$pid")
    [ -z "$server" ] || server_after=$(busy_ns "$server")
    printf '%-24s %6.3f %%' "$1/tonnelix" "$(share "$before" "$after")"
    [ -z "$server" ] || printf ', wineserver %6.3f %%' "$(share "$server_before" "$server_after")"
    echo
    kill "$pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}
idle_one linux
idle_one wine
