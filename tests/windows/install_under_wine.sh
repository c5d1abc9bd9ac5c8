#!/usr/bin/env bash
# The installer under Wine, as a user without administrator rights runs it: installed silently,
# the Start-menu shortcut and the "Open with" verb read back, the verb run in a song's folder and
# the session ended while it plays, the installed program started from the shortcut and handed a
# file by a second start, then uninstalled silently, leaving nothing of ours but the user's
# library; then an install into a folder of the user's own, and the portable zip.
# Usage: install_under_wine.sh BUILD_DIR (holding Tonnelix-<version>-setup.exe), in the Wine
# prefix of WINEPREFIX (a new one when unset).
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")/../.." && pwd)
setup=$(ls "$build"/Tonnelix-*-setup.exe | tail -1)

source "$here/scripts/xvfb.sh"
make_scratch
start_xvfb
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX=$work/prefix
    "$here/scripts/windows/wine_prefix.sh" "$WINEPREFIX"
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
unset QT_QPA_PLATFORM WINEPATH
# No sound server here: SDL plays to its dummy driver, as the suite does.
export SDL_AUDIODRIVER=dummy
trap 'kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true
      wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cc -O2 -o "$work/wm_delete" "$here/tests/tools/wm_delete.c" -lX11

# The user's folders as Windows names them, and where they are on this machine.
winenv() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix() { winepath -u "$1" 2>/dev/null; }
local_app_data=$(winenv LOCALAPPDATA)
programs=$(unix "$(winenv APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
install_dir=$(unix "$local_app_data\\Programs\\Tonnelix")
library=$(unix "$local_app_data\\Tonnelix")
regkey() { wine reg query "$1" ${2:+/v "$2"} >/dev/null 2>&1; }
classes='HKCU\Software\Classes'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tonnelix'

# 1. Silently, for this user.
wine "$setup" /S
wineserver -w
[ -f "$install_dir/tonnelix.exe" ] || fail "no $install_dir/tonnelix.exe"
[ -f "$library/image/TONNELIX.png" ] || fail "no logo in the library folder"
for ext in .mp3 .flac .wav; do
    regkey "$classes\\Applications\\tonnelix.exe\\SupportedTypes" "$ext" || fail "no $ext in SupportedTypes"
    regkey "$classes\\$ext\\OpenWithProgids" Tonnelix.Audio || fail "no $ext OpenWithProgids"
    ! regkey "$classes\\$ext" "" || [ -z "$(wine reg query "$classes\\$ext" /ve 2>/dev/null |
        grep -i tonnelix)" ] || fail "$ext's default program was taken"
done
regkey "HKCU\\Software\\RegisteredApplications" Tonnelix || fail "not under Default apps"
regkey "HKCU\\Software\\Tonnelix\\Capabilities\\FileAssociations" .mp3 || fail "no capabilities for .mp3"
for value in DisplayName DisplayVersion DisplayIcon EstimatedSize QuietUninstallString InstallLocation; do
    regkey "$uninstall_key" "$value" || fail "Apps & features lacks $value"
done

# 2. The shortcut: its target is the installed program, its working folder the library's, and
#    it asks for the user's library whatever folder Windows starts it in.
[ -f "$programs/Tonnelix.lnk" ] || fail "no Start-menu shortcut"
{ read -r target; read -r working; read -r arguments; } < <(python3 \
    "$here/tests/windows/read_shortcut.py" "$programs/Tonnelix.lnk" | tr -d '\r')
[ "$(unix "$target")" = "$install_dir/tonnelix.exe" ] || fail "the shortcut runs $target"
[ "$(unix "$working")" = "$library" ] || fail "the shortcut starts in $working"
[ "$arguments" = "--user-library" ] || fail "the shortcut passes '$arguments'"
# The installer gave the shortcut the taskbar's name of the program's windows, through the
# installed program: asked again, it succeeds and leaves the shortcut whole. (Wine's shell links
# keep no property store, so the name itself cannot be read back here.)
wine "$target" --name-shortcut "$(winenv APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Tonnelix.lnk" \
    >/dev/null 2>&1 || fail "the installed program cannot name the shortcut for the taskbar"
[ "$(python3 "$here/tests/windows/read_shortcut.py" "$programs/Tonnelix.lnk" | tr -d '\r' | tr '\n' '|')" = \
    "$target|$working|$arguments|" ] || fail "naming the shortcut changed it"

# True once the process PID (or one of its children) holds FILE open.
holds_open() {
    local pid
    for pid in "$1" $(pgrep -P "$1" || true); do
        ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF -- "$2" && return 0
    done
    return 1
}

# 3. "Open with" on a song while no Tonnelix runs, as Explorer starts the verb: in the song's
#    folder. It plays the song and keeps to the user's library; nothing lands among the music.
music=$work/music
mkdir -p "$music"
write_silences "$music" 30 Alpha
verb=$(wine reg query "$classes\\Applications\\tonnelix.exe\\shell\\open\\command" /ve 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')
verb_program=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$verb")
[ "$(unix "$verb_program")" = "$install_dir/tonnelix.exe" ] || fail "the verb runs: $verb"
[ "${verb:$((${#verb_program} + 2))}" = ' --user-library "%1"' ] || fail "the verb passes: $verb"
# Explorer gives it no standard output (here, under Wine, the nearest: NUL): its lines go to the
# library's log, a log grown too long moved aside first.
head -c 300000 /dev/zero | tr '\0' 'x' >"$library/tonnelix.log"
(cd "$music" && exec wine "$verb_program" --user-library "$(winepath -w "$music/Alpha.wav")" \
    >/dev/null 2>/dev/null) &
app_pid=$!
window=$(wait_window Tonnelix) || window=$(wait_window Tonnelix) || fail "no window after Open with"
for _ in $(seq 100); do holds_open "$app_pid" "$music/Alpha.wav" && break; sleep 0.1; done
holds_open "$app_pid" "$music/Alpha.wav" || fail "Open with does not play the song"
[ -f "$library/tonnelix.db" ] || fail "Open with made no tonnelix.db in the library folder"
[ -z "$(ls "$music" | grep -v '^Alpha\.wav$')" ] || fail "Open with left $(ls "$music") in the music"
keys_taken() { grep -c "^Touches multimédias prises par Tonnelix : " "$library/tonnelix.log" || true; }
expect "the diagnostic lines go to the library's log" 1 keys_taken
[ "$(stat -c %s "$library/tonnelix.log.1" 2>/dev/null)" = 300000 ] ||
    fail "the log grown too long was not moved aside"
# The session ends while the song plays: the program closes whole within 5 s.
wine wineboot --end-session >/dev/null 2>&1 &
ender_pid=$!
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$app_pid" 2>/dev/null || fail "the session's end left the program running after 5 s"
# Wine, as Windows may, ends the process once its windows have had the message: its status says
# nothing, what it left on disk does.
wait "$app_pid" 2>/dev/null || true
app_pid=
wait "$ender_pid" || true
for leftover in tonnelix.db-wal tonnelix.db-shm; do
    [ ! -e "$library/$leftover" ] || fail "the session's end left $leftover"
done
[ "$(sqlite3 "$library/tonnelix.db" "PRAGMA integrity_check")" = ok ] ||
    fail "the library is damaged after the session's end"
rm "$library/tonnelix.db"

# 4. Started as the shortcut starts it, here from another folder: the window, and the library
#    made in the user's library folder.
(cd "$work" && exec wine "$target" $arguments >"$work/out" 2>"$work/err") &
app_pid=$!
window=$(wait_window Tonnelix) || window=$(wait_window Tonnelix) || fail "no window titled Tonnelix"
for _ in $(seq 50); do [ -f "$library/tonnelix.db" ] && break; sleep 0.1; done
[ -f "$library/tonnelix.db" ] || fail "no tonnelix.db in the library folder"
[ ! -e "$work/tonnelix.db" ] || fail "the shortcut's start made a library where it started"

# 5. A second start with a file, as "Open with" makes it, hands it over and exits at once; one
#    program is left, playing it.
write_silences "$work" 30 Alpha
status=0
(cd "$work" && timeout 20 wine "$target" $arguments "$(winepath -w "$work/Alpha.wav")") || status=$?
[ "$status" -eq 0 ] || fail "the second start exited $status"
# Only this prefix's programs count: another Wine may run a Tonnelix on the machine meanwhile.
running=0
for pid in $(pgrep -f 'Tonnelix\\tonnelix\.exe' || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
        running=$((running + 1))
done
[ "$running" -eq 1 ] || fail "$running programs of this prefix are running, not one"
for _ in $(seq 100); do holds_open "$app_pid" "$work/Alpha.wav" && break; sleep 0.1; done
holds_open "$app_pid" "$work/Alpha.wav" || fail "the running program does not play the file handed over"
[ -z "${TONNELIX_SCREENSHOT:-}" ] || import -window root "$TONNELIX_SCREENSHOT"
"$work/wm_delete" "$window"
wait "$app_pid" || fail "the installed program did not end cleanly"
app_pid=

# 6. Uninstalled silently: nothing of ours is left, the user's library stays.
wine "$install_dir/uninstall.exe" /S
wineserver -w
for _ in $(seq 100); do [ -e "$install_dir" ] || break; sleep 0.1; done
[ ! -e "$install_dir" ] || fail "the program folder is left: $(ls "$install_dir")"
[ ! -e "$programs/Tonnelix.lnk" ] || fail "the shortcut is left"
[ ! -e "$library/image/TONNELIX.png" ] || fail "the installed logo is left"
[ -f "$library/tonnelix.db" ] || fail "the user's library went with the program"
for key in "$classes\\Applications\\tonnelix.exe" "$classes\\Tonnelix.Audio" "$uninstall_key"; do
    ! regkey "$key" || fail "$key is left"
done
for ext in .mp3 .flac .wav; do
    ! regkey "$classes\\$ext\\OpenWithProgids" Tonnelix.Audio || fail "$ext's OpenWithProgids entry is left"
done
regkey "HKCU\\Software\\RegisteredApplications" Tonnelix && fail "the Default apps entry is left"
! regkey "HKCU\\Software\\Tonnelix" || fail "the Default apps capabilities are left"

# 7. Installed into a folder of the user's own that holds a file of theirs: the program gets a
#    Tonnelix folder inside it, and the uninstall leaves the user's file where it was.
# No space in it: Wine quotes such an argument whole, and NSIS reads /D= only unquoted.
own="$(unix "$(winenv USERPROFILE)")/Outils"
mkdir -p "$own"
echo "à moi" >"$own/notes.txt"
wine "$setup" /S "/D=$(winepath -w "$own")"
wineserver -w
[ -f "$own/Tonnelix/tonnelix.exe" ] || fail "not installed into a folder of its own: $(ls "$own")"
[ "$(wine reg query "$uninstall_key" /v InstallLocation 2>/dev/null | tr -d '\r' |
    sed -n 's/.*REG_SZ *//p')" = "$(winepath -w "$own/Tonnelix")" ] || fail "the folder is not remembered"
wine "$own/Tonnelix/uninstall.exe" /S
wineserver -w
for _ in $(seq 100); do [ -e "$own/Tonnelix" ] || break; sleep 0.1; done
[ ! -e "$own/Tonnelix" ] || fail "the program's folder is left: $(ls "$own/Tonnelix")"
[ "$(cat "$own/notes.txt" 2>/dev/null)" = "à moi" ] || fail "the user's own file went with the program"
# 8. The portable zip, unpacked anywhere and started with the option from another folder, keeps
#    its library beside its program.
portable=$(ls "$build"/Tonnelix-*-portable.zip | tail -1)
mkdir -p "$work/portable" "$work/elsewhere"
unzip -q "$portable" -d "$work/portable"
[ -f "$work/portable/Tonnelix/portable.txt" ] || fail "the portable zip has no portable.txt"
(cd "$work/elsewhere" && exec wine "$work/portable/Tonnelix/tonnelix.exe" --user-library \
    >/dev/null 2>&1) &
app_pid=$!
window=$(wait_window Tonnelix) || window=$(wait_window Tonnelix) || fail "no portable window"
for _ in $(seq 50); do [ -f "$work/portable/Tonnelix/tonnelix.db" ] && break; sleep 0.1; done
[ -f "$work/portable/Tonnelix/tonnelix.db" ] || fail "the portable copy made no library beside it"
[ -z "$(ls "$work/elsewhere")" ] || fail "the portable copy left $(ls "$work/elsewhere") where it started"
"$work/wm_delete" "$window"
wait "$app_pid" || fail "the portable program did not end cleanly"
app_pid=
echo "installer: $(du -k "$setup" | cut -f1) KB"
echo "1 passed, 0 failed"
