#!/usr/bin/env bash
# Where a running process's resident memory is: /proc/PID/smaps summed by what is mapped (the
# file's name; [heap], [stack] and the like; anonymous mappings by their size, so the arenas of
# malloc's threads (64 MiB reserved each), the stacks of threads (8 MiB) and big allocations
# are told apart), the top ones by resident size, with their private part (what this process
# alone holds: its own data, not the pages of libraries it shares) and how many there are.
# Usage: bench/rss_by_mapping.sh PID [TOP]
set -euo pipefail
pid=${1:?usage: rss_by_mapping.sh PID [TOP]}
top=${2:-25}
summed=$(awk '
    function flush() {
        if (!started) return
        key = name == "" ? "[anon " size " KiB]" : name
        rss[key] += r; private[key] += p; count[key]++
    }
    /^[0-9a-f]+-[0-9a-f]+ / {
        flush(); started = 1
        name = ""
        for (i = 6; i <= NF; i++) name = name (i > 6 ? " " : "") $i
        r = 0; p = 0; size = 0
        next
    }
    /^Size:/ { size = $2 }
    /^Rss:/ { r = $2 }
    /^Private_(Clean|Dirty):/ { p += $2 }
    END {
        flush()
        for (k in rss) printf "%d %d %d %s\n", rss[k], private[k], count[k], k
    }' "/proc/$pid/smaps")
printf '%10s %10s %5s  %s\n' "RSS KiB" "private" "maps" "mapping"
sort -k1,1nr <<<"$summed" | head -n "$top" | awk '{
    name = $4; for (i = 5; i <= NF; i++) name = name " " $i
    printf "%10d %10d %5d  %s\n", $1, $2, $3, name }'
awk '{ r += $1; p += $2 } END { printf "%10d %10d %5s  %s\n", r, p, "", "in all" }' <<<"$summed"
