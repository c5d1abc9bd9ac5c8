#!/usr/bin/env bash
# Start-up time and peak memory of Tonnelix (empty library, with the logo) next to a bare Qt window,
# measured side by side, offscreen. Start-up runs from just before exec to the first turn of the event
# loop with the window shown; shutting down is not counted (the dummy audio driver alone takes
# about 90 ms to close). Usage: bench/startup.sh BUILD_DIR [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
runs=${2:-30}
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/image" && cp "$here/image/TONNELIX.png" "$work/image/"

measure() {  # name binary
    local total=0 peak=0
    rm -f "$work"/tonnelix.db*  # the first run creates the library; the others open it
    for _ in $(seq "$runs"); do
        local start report running kib
        start=$(date +%s%N)
        report=$(cd "$work" && /usr/bin/time -f 'peak %M' "$2" 2>&1 >/dev/null)
        running=$(sed -n 's/^running_at //p' <<<"$report")
        kib=$(sed -n 's/^peak //p' <<<"$report")
        total=$((total + running - start))
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    printf '%-16s mean %6.1f ms   peak RSS %6d KiB\n' "$1" "$(echo "$total / 1000000 / $runs" | bc -l)" "$peak"
}
measure bare_window "$build/bench/bare_window"
measure tonnelix "$build/bench/startup_probe"
