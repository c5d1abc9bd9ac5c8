#!/usr/bin/env bash
# The real program at rest on a real sound server, as a desktop runs one: a private PulseAudio
# with a null sink and module-suspend-on-idle at 5 s. After START seconds from its start, nothing
# played, the program's and the server's CPU over SECONDS as a share of one core (the kernel's
# scheduler counts), the sink's state at the end, and how long the sink took to be seen
# SUSPENDED from the program's start. Usage: bench/idle_sound.sh BUILD_DIR [START] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
start=${2:-12}
seconds=${3:-20}
source "$here/scripts/xvfb.sh"
make_scratch
start_xvfb
start_session_bus
unset QT_QPA_PLATFORM SDL_AUDIODRIVER
export HOME=$work XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work PULSE_SERVER=unix:$work/pulse-native
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=false --log-target=stderr \
    --log-level=error -L "module-null-sink sink_name=out rate=44100 channels=2 format=s16le" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse-native" \
    -L "module-suspend-on-idle timeout=5" 2>/dev/null &
server_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
sink() { pactl list short sinks | awk '$2 == "out" { print $NF }'; }
mkdir -p "$work/image" && cp "$here/image/TONNELIX.png" "$work/image/"
began=$(date +%s.%N)
(cd "$work" && exec "$build/tonnelix" 2>/dev/null) &
app_pid=$!
wait_window Tonnelix >/dev/null
suspended_at=
until [ -n "$suspended_at" ] || (( $(echo "$(date +%s.%N) - $began > $start" | bc) )); do
    [ "$(sink)" = SUSPENDED ] && suspended_at=$(echo "$(date +%s.%N) - $began" | bc)
    sleep 0.1
done
sleep "$(echo "$start - ($(date +%s.%N) - $began)" | bc | sed 's/^-.*/0/')"
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # clock ticks
app_before=$(cpu $app_pid)
server_before=$(cpu $server_pid)
sleep "$seconds"
app_after=$(cpu $app_pid)
server_after=$(cpu $server_pid)
hz=$(getconf CLK_TCK)
share() { echo "scale=3; 100 * ($2 - $1) / $hz / $seconds" | bc; }
echo "player CPU        $(share "$app_before" "$app_after") % of one core over $seconds s"
echo "server CPU        $(share "$server_before" "$server_after") %"
echo "sink              $(sink), $(pactl list short sink-inputs | wc -l) stream(s)"
echo "suspended after   ${suspended_at:-never within $start} s from the program's start"
kill "$app_pid" "$server_pid"
