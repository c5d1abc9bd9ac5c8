#!/usr/bin/env bash
# The real tonnelix.exe under Wine and Xvfb, driven by real key presses (xdotool) as
# tests/real_keys_test.sh drives the Linux program. Windows has no MPRIS and no AT-SPI, so each
# effect is read where it shows from outside: the window's title, the dark title bar asked of the
# window manager (in Wine's own log), the database file, and the stream on a private PulseAudio
# while a song plays. The media keys are pressed with another program's window in front, as a
# user would from any other window.
# Usage: real_keys_under_wine.sh TONNELIX_EXE, in the Wine prefix of WINEPREFIX (a new one when
# unset).
set -euo pipefail
exe=$(realpath "$1")
here=$(cd "$(dirname "$0")/../.." && pwd)
wine=$here/scripts/windows/wine.sh

source "$here/scripts/xvfb.sh"
make_scratch
start_xvfb
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX=$work/prefix
    "$here/scripts/windows/wine_prefix.sh" "$WINEPREFIX"
fi

# A private sound server, as the desktop's: "played" is its stream from the program.
pulse=$work/pulse
mkdir -p "$pulse"
export PULSE_SERVER=unix:$pulse/native
HOME=$pulse XDG_RUNTIME_DIR=$pulse XDG_CONFIG_HOME=$pulse pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --use-pid-file=false --log-target=stderr --log-level=error \
    -L "module-null-sink sink_name=out rate=44100 channels=2 format=s16le" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" 2>"$work/pulse.err" &
pulse_pid=$!
trap 'kill "${app_pid:-}" "$pulse_pid" "${xvfb_pid:-}" 2>/dev/null || true
      wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
unset SDL_AUDIODRIVER QT_QPA_PLATFORM

# The window manager's close request (WM_DELETE_WINDOW), as the Linux tests send it.
cc -O2 -o "$work/wm_delete" "$here/tests/tools/wm_delete.c" -lX11

streams() { pactl list short sink-inputs 2>/dev/null | wc -l; }
# Whether another program can take the play/pause key now: "libre" or "prise".
probe=$(dirname "$exe")/tests/hot_key_probe.exe
play_pause_key() { "$wine" "$probe" 2>/dev/null | tr -d '\r' || true; }
sql() { sqlite3 "$library/tonnelix.db" "$1"; }
start_tonnelix() {
    (cd "$library" && exec "$wine" "$exe" >"$work/out" 2>"$work/err") &
    app_pid=$!
    window=$(wait_window Tonnelix) || fail "no window titled Tonnelix"
    xdotool windowfocus --sync "$window"
}
stop_tonnelix() {
    "$work/wm_delete" "$window"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "exit status $status after the close request"
}

# 1. In an empty folder, the window comes up titled Tonnelix, and the library is made there.
library=$work/library
mkdir -p "$library/music"
# Wine's first start in a prefix takes a while: the window has more than wait_window's 10 s.
for _ in 1 2 3; do
    # Wine 8 draws no frame of its own under Xvfb, but says what its window manager was asked.
    (cd "$library" && WINEDEBUG=fixme+dwmapi exec "$wine" "$exe" >"$work/out" 2>"$work/err") &
    app_pid=$!
    window=$(wait_window Tonnelix 2>/dev/null) && break
done
[ -n "${window:-}" ] || fail "no window titled Tonnelix"
# DWMWA_USE_IMMERSIVE_DARK_MODE is attribute 20 (0x14), set to TRUE, a BOOL of 4 bytes.
grep -q 'DwmSetWindowAttribute ([0-9a-fA-F]*, 14, [0-9a-fA-F]*, 4)' "$work/err" ||
    fail "the main window's title bar was not asked to be dark"
expect "the library is made in its working folder" songs sql \
    "SELECT name FROM sqlite_master WHERE name = 'songs'"
stop_tonnelix

# Three songs of silence, as another program adds them; the player starts again on them.
write_silences "$library/music" 30 Alpha Bravo Charlie
for name in Alpha Bravo Charlie; do
    sql "INSERT INTO songs (title, file_path) VALUES ('$name', 'Z:$library/music/$name.wav')"
done
start_tonnelix
expect "with nothing loaded, another program can take the play/pause key" libre play_pause_key

# 2. Find a title and play it: the server has the program's stream.
keys ctrl+f
xdotool type --delay 80 Bravo
keys Down Return
expect "Return plays the row" 1 streams
expect "while a song plays, no other program can take the play/pause key" prise play_pause_key
keys space
keys Escape

# 3. A playlist made from the keyboard: Tab to "Créer une Playlist", a name, Return.
keys Tab
keys space
focus_window "Créer Playlist"
[ -z "${TONNELIX_SCREENSHOT_PROMPT:-}" ] || import -window root "$TONNELIX_SCREENSHOT_PROMPT"
xdotool type --delay 80 "Soiree du jeudi"
keys Return
expect "the playlist is made" "Soiree du jeudi" sql "SELECT name FROM playlists"
focus_window "Mes Playlists"  # the new playlist shown among the others

# 4. The media keys, while another program's window has the focus. Bravo was paused in 2, long
# enough ago for the output to rest.
expect "a paused song lets the output rest" 0 streams
(cd "$work" && exec "$wine" notepad >/dev/null 2>&1) &
notepad_pid=$!
focus_window "Untitled - Notepad"
keys XF86AudioPlay
expect "the play/pause key resumes the song from behind another window" 1 streams
keys XF86AudioStop
expect "the stop key stops it, and the output rests" 0 streams
expect "once stopped, the play/pause key is another program's to take again" libre play_pause_key
grep -q "^Touches multimédias prises par Tonnelix : " "$work/out" ||
    fail "no diagnostic line for the keys taken: $(cat "$work/out")"
grep -q "^Touches multimédias rendues aux autres programmes : " "$work/out" ||
    fail "no diagnostic line for the keys given back: $(cat "$work/out")"
kill "$notepad_pid" 2>/dev/null || true

[ -z "${TONNELIX_SCREENSHOT:-}" ] || import -window root "$TONNELIX_SCREENSHOT"
focus_window Tonnelix
stop_tonnelix
echo "1 passed, 0 failed"
