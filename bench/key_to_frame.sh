#!/usr/bin/env bash
# From a real key press (xdotool, under Xvfb) in the search field to the library list's changed
# frame, on a library of SONGS songs (default 1,000,000): each key of a typed query and of its
# erasing, ROUNDS times (default 5), then the median and the worst per key. The time starts before
# xdotool is started, so it counts that program's own start too: run it with SONGS 0 for that part.
# Usage: bench/key_to_frame.sh BUILD_DIR [SONGS] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
songs=${2:-1000000}
rounds=${3:-5}
source "$here/scripts/xvfb.sh"
make_scratch
start_xvfb
start_session_bus
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy TONNELIX_PROBE_KEYS=1
mkdir -p "$work/image" && cp "$here/image/TONNELIX.png" "$work/image/"
"$build/bench/make_library" "$work/tonnelix.db" "$songs"
(cd "$work" && exec "$build/bench/startup_probe") 2>"$work/err" >/dev/null &
app_pid=$!
for _ in $(seq 600); do grep -q '^keys_at ' "$work/err" && break; sleep 0.1; done
grep -q '^keys_at ' "$work/err" || fail "the program did not settle"
window=$(xdotool search --sync --pid "$app_pid" --name '^Tonnelix$' | head -1)
# Focused once, so that each key goes through the X server's test extension as a keyboard's would,
# not as an event sent to the window.
xdotool windowfocus --sync "$window"

# A common letter, a word, its erasing: each key changes the list.
keys=(e BackSpace m o r c BackSpace BackSpace BackSpace BackSpace L o v e BackSpace BackSpace \
    BackSpace BackSpace)
for round in $(seq "$rounds"); do
    for key in "${keys[@]}"; do
        before=$(grep -c '^frame_at ' "$work/err" || true)
        start=$(date +%s%N)
        xdotool key --delay 0 "$key"
        for _ in $(seq 200); do
            [ "$(grep -c '^frame_at ' "$work/err" || true)" -gt "$before" ] && break
            sleep 0.005
        done
        frame=$(grep '^frame_at ' "$work/err" | tail -1 | cut -d' ' -f2)
        key_at=$(grep '^key_at ' "$work/err" | tail -1 | cut -d' ' -f2)
        echo "$key $(((frame - start) / 1000)) $(((frame - key_at) / 1000))"
        sleep 0.2  # the list's batches of layout done before the next key
    done
done >"$work/figures"
awk '{ n[$1]++; v[$1, n[$1]] = $2; w[$1] += $3 }
    END {
        for (k in n) {
            m = n[k]; for (i = 1; i <= m; i++) s[i] = v[k, i]
            for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
            printf "%-10s median %6.1f ms   worst %6.1f ms   (%d presses; in the program %.1f ms on average)\n", k, s[int((m + 1) / 2)] / 1000, s[m] / 1000, m, w[k] / m / 1000
        }
    }' "$work/figures"
all=$(awk '{ print $2 }' "$work/figures" | sort -n)
echo "all keys: median $(echo "$all" | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }') ms," \
    "worst $(echo "$all" | tail -1 | awk '{ printf "%.1f", $1 / 1000 }') ms over $(echo "$all" | wc -l) presses"
