#!/usr/bin/env bash
# The installer under Wine, as a user without administrator rights runs it: installed silently,
# the Start-menu shortcut read back, the installed program started from it and handed a file by
# a second start, then uninstalled silently, leaving nothing of ours but the user's library.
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
for value in DisplayName DisplayVersion DisplayIcon EstimatedSize QuietUninstallString; do
    regkey "$uninstall_key" "$value" || fail "Apps & features lacks $value"
done

# 2. The shortcut: its target is the installed program, its working folder the library's.
[ -f "$programs/Tonnelix.lnk" ] || fail "no Start-menu shortcut"
{ read -r target; read -r working; } < <(python3 "$here/tests/windows/read_shortcut.py" \
    "$programs/Tonnelix.lnk" | tr -d '\r')
[ "$(unix "$target")" = "$install_dir/tonnelix.exe" ] || fail "the shortcut runs $target"
[ "$(unix "$working")" = "$library" ] || fail "the shortcut starts in $working"

# 3. Started as the shortcut starts it: the window, and the library made in its folder.
(cd "$library" && exec wine "$target" >"$work/out" 2>"$work/err") &
app_pid=$!
window=$(wait_window Tonnelix) || window=$(wait_window Tonnelix) || fail "no window titled Tonnelix"
for _ in $(seq 50); do [ -f "$library/tonnelix.db" ] && break; sleep 0.1; done
[ -f "$library/tonnelix.db" ] || fail "no tonnelix.db in the library folder"

# 4. A second start with a file hands it over and exits at once; one program is left, playing.
write_silences "$work" 30 Alpha
status=0
(cd "$work" && timeout 20 wine "$target" "$(winepath -w "$work/Alpha.wav")") || status=$?
[ "$status" -eq 0 ] || fail "the second start exited $status"
# Only this prefix's programs count: another Wine may run a Tonnelix on the machine meanwhile.
running=0
for pid in $(pgrep -f 'Tonnelix\\tonnelix\.exe' || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
        running=$((running + 1))
done
[ "$running" -eq 1 ] || fail "$running programs of this prefix are running, not one"
wait_window Alpha >/dev/null 2>&1 || true
[ -z "${TONNELIX_SCREENSHOT:-}" ] || import -window root "$TONNELIX_SCREENSHOT"
"$work/wm_delete" "$window"
wait "$app_pid" || fail "the installed program did not end cleanly"
app_pid=

# 5. Uninstalled silently: nothing of ours is left, the user's library stays.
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
echo "installer: $(du -k "$setup" | cut -f1) KB"
echo "1 passed, 0 failed"
