#!/usr/bin/env bash
# Makes a fresh Wine prefix in FOLDER, as a Windows 10 desktop with Windows' own fonts resolving:
# Arial and Tahoma to Liberation Sans, Courier New to Liberation Mono (fonts-liberation). A new
# prefix otherwise says Windows 7, and draws Arial in a serif. Takes about 20 s and 700 MB: one
# per run, in a scratch folder. Usage: wine_prefix.sh FOLDER
set -euo pipefail
prefix=${1:?usage: wine_prefix.sh FOLDER}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
mkdir -p "$prefix"
# No display is needed to make it; a DISPLAY left over would only slow wineboot down.
DISPLAY= wineboot --init >/dev/null 2>&1
reg() { DISPLAY= wine reg add "$@" /f >/dev/null 2>&1; }
reg 'HKCU\Software\Wine' /v Version /d win10
for font in Arial Tahoma 'MS Shell Dlg' 'MS Shell Dlg 2' 'Segoe UI'; do
    reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /d 'Liberation Sans'
done
reg 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono'
# Wine's own crash box would wait for a click on a headless run: a crash ends the process.
reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
wineserver -w
