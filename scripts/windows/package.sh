#!/usr/bin/env bash
# Builds the Windows installer build-windows/Tonnelix-<version>-setup.exe (NSIS: for the current
# user, into %LOCALAPPDATA%\Programs\Tonnelix) and a portable zip of the same folder,
# Tonnelix-<version>-portable.zip. The folder holds tonnelix.exe, every DLL it needs (its
# imports, recursively, and swscale-6.dll that it loads by name), Qt's windows platform and
# style plugins, the logo and the licences. Usage: scripts/windows/package.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(realpath -m "${1:-$here/build-windows}")
"$here/scripts/windows/build.sh" "$dir"
libraries=$("$here/scripts/windows/libraries.sh")
version=$(sed -n 's/^project(tonnelix VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
stage=$dir/stage/Tonnelix
rm -rf "$dir/stage"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/image" "$stage/licenses/tonnelix"

x86_64-w64-mingw32-strip -o "$stage/tonnelix.exe" "$dir/tonnelix.exe"
cp "$libraries/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$libraries/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$libraries/bin/swscale-6.dll" "$stage/"
# Every DLL named by what is in the folder, until nothing new is named; the system's own
# (KERNEL32, USER32, msvcrt…) are not in the prefix and stay out.
queue=("$stage/tonnelix.exe" "$stage/platforms/qwindows.dll" "$stage/styles/qwindowsvistastyle.dll"
    "$stage/swscale-6.dll")
while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r name; do
        [ -f "$libraries/bin/$name" ] && [ ! -f "$stage/$name" ] || continue
        cp "$libraries/bin/$name" "$stage/"
        queue+=("$stage/$name")
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
cp "$here/image/TONNELIX.png" "$stage/image/"
# Qt's French for its own buttons: Debian's file, the same Qt 6.4.
mkdir -p "$stage/translations"
cp /usr/share/qt6/translations/qtbase_fr.qm "$stage/translations/"
cp -r "$libraries/share/licenses/." "$stage/licenses/"
cp "$here/data/copyright" "$stage/licenses/tonnelix/copyright"

installed_kb=$(du -sk --apparent-size "$stage" | cut -f1)
# What the uninstaller removes: each staged file, then each staged folder, the deepest first.
staged=$dir/staged.nsh
(cd "$stage" && find . -type f | sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|' &&
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|') \
    >"$staged"
setup=$dir/Tonnelix-$version-setup.exe
portable=$dir/Tonnelix-$version-portable.zip
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DICON="$here/data/icons/tonnelix.ico" \
    -DOUTFILE="$setup" -DINSTALLED_KB="$installed_kb" -DSTAGED="$staged" \
    "$here/data/windows/tonnelix.nsi"
rm -f "$portable"
(cd "$dir/stage" && zip -qr9 "$portable" Tonnelix)
# The portable copy keeps its library beside the program, wherever it is started from: the marker
# is in the zip only, never in the installed folder.
mkdir -p "$dir/stage-portable/Tonnelix"
printf '%s\r\n' "Tant que ce fichier est là, Tonnelix garde sa bibliothèque dans ce dossier." \
    >"$dir/stage-portable/Tonnelix/portable.txt"
(cd "$dir/stage-portable" && zip -qr9 "$portable" Tonnelix)
rm -rf "$dir/stage-portable"
echo "$setup: $(du -k "$setup" | cut -f1) KB; installed: $installed_kb KB"
echo "$portable: $(du -k "$portable" | cut -f1) KB"
