#!/usr/bin/env bash
# Every sample of a file on a loaded machine: PLAYS whole plays of a 5-second noise file through
# the real program, each followed by paplay of the same file as the control, on a private
# PulseAudio and on a private PipeWire through its PulseAudio service, the sink's monitor recorded
# into memory. Meanwhile two busy loops and a writer syncing 1.5 GB files back to back run at
# normal priority; the writer's file goes to WRITE_DIR (the build folder unless given), which
# must be on a real disk, not a tmpfs.
# Usage: bench/sound_under_load.sh BUILD_DIR [PLAYS] [ROUTES] [FILE_ENDINGS] [WRITE_DIR]
#   e.g. bench/sound_under_load.sh build 20 "pulseaudio pipewire-pulse" "flac wav"
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
plays=${2:-20}
routes=${3:-pulseaudio pipewire-pulse}
endings=${4:-flac}
write_dir=$(realpath "${5:-$build}")
unset QT_QPA_PLATFORM SDL_AUDIODRIVER

load_pids=()
big=$(mktemp -p "$write_dir" sound-under-load.XXXXXX)
trap 'kill "${load_pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -f "$big"' EXIT
for _ in 1 2; do
    yes >/dev/null &
    load_pids+=($!)
done
(while :; do dd if=/dev/zero of="$big" bs=1M count=1500 conv=fsync status=none; done) &
load_pids+=($!)
echo "load: 2 busy loops, a writer syncing 1.5 GB to $(df --output=source "$write_dir" | tail -1)"

status=0
for route in $routes; do
    for ending in $endings; do
        "$build/bench/sound_under_load" "$build/tonnelix" "$route" "$plays" "$ending" || status=1
    done
done
uptime
exit "$status"
