#!/usr/bin/env bash
# The floors check on a copy of the program's code: it passes on the code as it is, and each
# include planted below either breaks a rule (the check must fail and name the file) or is allowed
# (it must still pass).
set -euo pipefail
check=$1
source_root=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
passed=0

copy_tree() {
    rm -rf "$work/tree"
    mkdir "$work/tree"
    (cd "$source_root" && cp -r app desktop library playback playlists ui store os "$work/tree/")
}

# expect OUTCOME FILE LINE: plants LINE at the end of FILE in a fresh copy and runs the check.
expect() {
    local outcome=$1 file=$2 line=$3 status=0
    copy_tree
    printf '%s\n' "$line" >>"$work/tree/$file"
    "$check" "$work/tree" >"$work/out" 2>&1 || status=$?
    if [ "$outcome" = refused ] && [ "$status" -ne 0 ] && grep -q "^$file:" "$work/out"; then
        passed=$((passed + 1))
    elif [ "$outcome" = allowed ] && [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
    else
        echo "FAIL: $line in $file should be $outcome; the check said (status $status):" >&2
        cat "$work/out" >&2
        failed=$((failed + 1))
    fi
}

# The code as it stands.
copy_tree
if "$check" "$work/tree" >"$work/out" 2>&1; then
    passed=$((passed + 1))
else
    echo "FAIL: the code as it stands breaks its floors:" >&2
    cat "$work/out" >&2
    failed=$((failed + 1))
fi

#      outcome  file                          planted line
expect refused  ui/look.cpp                   '#include "library/titles.h"'
expect refused  ui/guard.h                    '#include "app/tonnelix_app.h"'
expect refused  store/errors.h                '#include "ui/diagnostics.h"'
expect refused  playback/player.cpp           '#include "app/tonnelix_app.h"'
expect refused  library/title_list_model.h    '#include "app/tonnelix_app.h"'
expect refused  playback/app_playback.cpp     '#include "app/logo.h"'
expect refused  library/titles.cpp            '#include <sqlite3.h>'
expect refused  app/tonnelix_app.h            '#include <sqlite3.h>'
expect refused  playback/format_time.cpp      '#include "support/workdir.h"'
expect refused  ui/look.cpp                   '#include "look.h"'
expect allowed  library/titles.cpp            '#include "playback/format_time.h"'
expect allowed  playlists/playlist_window.cpp '#include "app/tonnelix_app.h"'
expect refused  app/startup.cpp               '#include "store/catalogue.h"'
expect refused  library/song_library.h        '#include "store/sqlite_owner.h"'
expect allowed  library/titles.cpp            '#include "store/library_store.h"'
expect allowed  store/sqlite_owner.cpp        '#include <sqlite3.h>'
expect refused  os/paths.h                    '#include "store/errors.h"'
expect allowed  store/file_guard.cpp          '#include "os/paths.h"'
expect allowed  ui/look.cpp                   '#include "os/paths.h"'
expect refused  library/drop.cpp              '#include "store/library_engine.h"'
# The system's own headers and the choice of a platform belong to os/ alone.
expect refused  library/page_buffer.cpp       '#include <sys/mman.h>'
expect refused  store/library_store.cpp       '#include <unistd.h>'
expect refused  playback/file_check.cpp       '#include <fcntl.h>'
expect refused  app/logo.cpp                  '#include <dlfcn.h>'
expect refused  library/drop_walk.cpp         '#include <dirent.h>'
expect refused  ui/look.cpp                   '#include <windows.h>'
expect refused  playback/player.cpp           '#ifdef _WIN32'
expect refused  app/startup.cpp               '#if defined(__linux__)'
expect allowed  os/pages_posix.cpp            '#include <sys/stat.h>'
expect allowed  os/paths.h                    '#ifdef _WIN32'
# The desktop's floor stands between the features and app/.
expect refused  playback/player.cpp           '#include "desktop/commands.h"'
expect refused  library/drop.cpp              '#include "desktop/media_keys.h"'
expect refused  ui/guard.h                    '#include "desktop/commands.h"'
expect refused  os/media_keys.h               '#include "desktop/media_keys.h"'
expect refused  desktop/commands.cpp          '#include "app/tonnelix_app.h"'
expect refused  desktop/window_keys.cpp       '#include "app/startup.h"'
expect refused  desktop/media_keys_windows.cpp '#include <windows.h>'
expect refused  desktop/window_frames_windows.cpp '#ifdef _WIN32'
expect refused  desktop/commands.h            '#include "store/catalogue.h"'
expect allowed  app/startup.cpp               '#include "desktop/commands.h"'
expect allowed  desktop/commands.cpp          '#include "playback/player_screen.h"'
expect allowed  desktop/commands.cpp          '#include "library/audio_formats.h"'
expect allowed  desktop/session_end.cpp       '#include "os/end_request.h"'
expect allowed  desktop/commands.cpp          '#include "ui/busy.h"'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
