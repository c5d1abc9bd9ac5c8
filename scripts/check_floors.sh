#!/usr/bin/env bash
# Holds every include of the program's own code against its floors, top to bottom:
#   app/                            start-up and TonnelixApp: may include every floor below
#   desktop/                        the desktop's services and the one command table: the
#                                   features and every floor below them
#   library/ playback/ playlists/   the features: each other, ui/, store/ and os/
#   ui/                             the helpers every feature shares: store/ and os/
#   store/                          the library database: os/
#   os/                             what speaks to the operating system: nothing of ours above it
# One exception: a file that defines TonnelixApp's members in a feature folder may include
# app/tonnelix_app.h. Only store/ may include <sqlite3.h> and the engine's own headers (its RAII
# owners, the statement catalogue, the engine itself): above it, LibraryStore is all there is.
# Only os/ may include the system's own headers (<sys/...>, <unistd.h>, <fcntl.h>, <dlfcn.h>,
# <dirent.h>, <windows.h> and the like) or choose code by platform (_WIN32, __linux__, ...): the
# build picks each platform's file there.
# Prints every include that breaks a rule and exits 1 when there is one. Usage: check_floors.sh [ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Each folder's floor; a folder not here is on none. One lookup per include, with no process
# started for it: the check runs on every test run.
declare -A floor_of=([app]=5 [desktop]=4 [library]=3 [playback]=3 [playlists]=3 [ui]=2 [store]=1 [os]=0)

broken=0
report() {
    echo "$1: $2" >&2
    broken=1
}

mapfile -t files < <(find app desktop library playback playlists ui store os -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
checked=${#files[@]}

while IFS=: read -r file line text; do
    [ "${file%%/*}" = os ] ||
        report "$file:$line" "chooses by platform; only os/ does, one file per platform"
done < <(grep -nHE '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif)\b.*\b(_WIN32|_WIN64|WIN32|__linux__|__unix__|__APPLE__|__MINGW32__|__MINGW64__|_MSC_VER)\b' "${files[@]}" || true)

while IFS=: read -r file line text; do
    folder=${file%%/*}
    own=${floor_of[$folder]:--1}
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(sys/[^\>]*|unistd\.h|fcntl\.h|dlfcn\.h|dirent\.h|windows\.h|winbase\.h|io\.h|direct\.h|shlobj\.h|dwmapi\.h)\> ]]; then
        [ "$folder" = os ] || report "$file:$line" "includes <${BASH_REMATCH[1]}>; only os/ speaks to the system"
        continue
    fi
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<sqlite3\.h\> ]]; then
        [ "$folder" = store ] || report "$file:$line" "includes <sqlite3.h>; only store/ names the engine"
        continue
    fi
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]*)\" ]] || continue
    target=${BASH_REMATCH[1]}
    if [[ $target != */* ]]; then
        report "$file:$line" "includes \"$target\" without its folder"
        continue
    fi
    case $target in
        store/sqlite_owner.h | store/catalogue.h | store/library_engine.h | store/title_text.h)
            [ "$folder" = store ] || report "$file:$line" "includes $target; only store/ names the engine"
            continue
            ;;
    esac
    theirs=${floor_of[${target%%/*}]:--1}
    if [ "$theirs" -lt 0 ]; then
        report "$file:$line" "includes $target, which is on no floor of the program"
    elif [ "$theirs" -gt "$own" ]; then
        if [ "$own" -eq 3 ] && [ "$target" = app/tonnelix_app.h ] && [[ $file == *.cpp ]] &&
            grep -q 'TonnelixApp::' "$file"; then
            continue  # a file of TonnelixApp's members
        fi
        report "$file:$line" "includes $target, a floor above $folder/"
    fi
done < <(grep -nH 'include' "${files[@]}" || true)

[ "$broken" -eq 0 ] || exit 1
echo "every include of $checked files holds to its floor"
