#!/usr/bin/env bash
# One play from the keyboard, as a user makes it (Ctrl+F, the title, Return), followed under
# strace: the main thread makes no file-system call that names the song's path, and the whole
# process opens it at most twice (the sound thread, and the length probe).
# Usage: play_road_test.sh TONNELIX WM_DELETE
set -euo pipefail
binary=$(realpath "$1")
wm_delete=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../scripts/xvfb.sh"
start_plain_desktop

library=$work/library
mkdir -p "$library/music"
write_silences "$library/music" 5 Alpha
song=$library/music/Alpha.wav
sqlite3 "$library/tonnelix.db" <<EOF
CREATE TABLE songs (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT UNIQUE, file_path TEXT);
CREATE TABLE playlists (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE);
CREATE TABLE playlist_songs (playlist_id INTEGER, song_id INTEGER,
    FOREIGN KEY (playlist_id) REFERENCES playlists(id), FOREIGN KEY (song_id) REFERENCES songs(id),
    UNIQUE (playlist_id, song_id));
INSERT INTO songs (title, file_path) VALUES ('Alpha', '$song');
EOF

# LeakSanitizer cannot run under ptrace: in a sanitized build the traced run leaves leaks to the
# suite's other runs of the program.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
(cd "$library" && exec strace -f -qq -s 4096 -e trace=%file,%desc -o "$work/trace" "$binary" \
    >"$work/out" 2>"$work/err") &
app_pid=$!
window=$(wait_window Tonnelix) || fail "no window titled Tonnelix"
xdotool windowfocus --sync "$window"
expect "the media controls are up" Stopped status
keys ctrl+f
xdotool type --delay 80 Alpha
keys Down Return
expect "the song plays" Playing status
sleep 1
"$wm_delete" "$window"
wait "$app_pid" || fail "exit status $? after the close request"
app_pid=

# strace -f writes each line after the thread's id; the main thread's is the process's own.
main=$(head -1 "$work/trace" | cut -d' ' -f1)
naming=$(grep -F "\"$song\"" "$work/trace" || true)
echo "calls naming the song's path, by thread ($main is the main thread):"
echo "$naming" | sed 's/(.*//' | sort | uniq -c
from_main=$(echo "$naming" | awk -v main="$main" '$1 == main' || true)
[ -z "$from_main" ] || fail "the main thread looked at the song: $from_main"
opens=$(echo "$naming" | grep -cE ' (open|openat|openat2)\(' || true)
echo "opens of the song, whole process: $opens"
[ "$opens" -le 2 ] || fail "the song was opened $opens times: $(echo "$naming" | grep open)"
echo "1 passed, 0 failed"
