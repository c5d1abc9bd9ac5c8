#!/usr/bin/env bash
# Runs a Windows program under Wine (64-bit) in the prefix of WINEPREFIX (scripts/windows/wine_prefix.sh
# makes one), finding the libraries' DLLs where they were unpacked or built.
# Usage: wine.sh PROGRAM.exe [ARGUMENT...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:?wine.sh: no WINEPREFIX (scripts/windows/wine_prefix.sh makes one)}"
libraries=${TONNELIX_WINDOWS_LIBRARIES:-$("$here/libraries.sh")}
export WINEPATH="Z:${libraries//\//\\}bin${WINEPATH:+;$WINEPATH}"
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d}
exec wine "$@"
