#!/usr/bin/env bash
# The real program in a real X server: it shows "Tonnelix", creates the database, reports the
# missing logo, and exits 0 when asked to close as a window manager would; given a tonnelix.db that
# is some other file, it exits non-zero with no main window (a box says why) and leaves the file as
# it was.
set -euo pipefail
binary=$1
wm_delete=$2

source "$(dirname "$0")/../scripts/xvfb.sh"
make_scratch
start_xvfb
export SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM

# 1. A first start in an empty directory.
mkdir "$work/empty"
(cd "$work/empty" && exec "$binary" >"$work/out" 2>"$work/err") &
app_pid=$!
window=$(wait_window Tonnelix) || fail "no window titled Tonnelix"
"$wm_delete" "$window"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "exit status $status after the close request: $(cat "$work/err")"
grep -q "^Erreur lors du chargement de l'image : " "$work/out" || fail "no logo diagnostic line"
tables=$(sqlite3 "$work/empty/tonnelix.db" \
    "SELECT group_concat(name || '(' || (SELECT group_concat(name) FROM pragma_table_info(m.name)) || ')', ' ')
     FROM sqlite_master m WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")
[ "$tables" = "songs(id,title,file_path) playlists(id,name) playlist_songs(playlist_id,song_id)" ] ||
    fail "unexpected tables: $tables"

# 2. A tonnelix.db that is not a database.
mkdir "$work/other"
printf 'Liste de courses : pain, fromage, vin.\n' >"$work/other/tonnelix.db"
before=$(sha256sum <"$work/other/tonnelix.db")
(cd "$work/other" && exec timeout 20 "$binary" >"$work/out2" 2>"$work/err2") &
app_pid=$!
# Its box says why (tests/start_failure_test.sh reads it); answered as a user does.
box=$(wait_window Erreur) || fail "no box for a foreign tonnelix.db"
xdotool windowfocus --sync "$box" key Return
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "exit status $status for a foreign tonnelix.db"
[ -s "$work/err2" ] || fail "no error report on standard error"
[ ! -s "$work/out2" ] || fail "the window was built: $(cat "$work/out2")"
[ "$(sha256sum <"$work/other/tonnelix.db")" = "$before" ] || fail "the foreign file was changed"
[ "$(ls "$work/other")" = "tonnelix.db" ] || fail "files were left beside it: $(ls "$work/other")"
echo "1 passed, 0 failed"
