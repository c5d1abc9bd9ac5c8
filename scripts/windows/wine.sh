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
# Under CTest (TONNELIX_WINE_OUTPUT_TO_FILE=1) the program's output goes through a file: a Wine
# service that the program starts inherits its handles and outlives it, and CTest would wait on a
# pipe that service holds open until the whole suite ends.
if [ -z "${TONNELIX_WINE_OUTPUT_TO_FILE:-}" ]; then
    exec wine "$@"
fi
output=$(mktemp "${TMPDIR:-/tmp}/tonnelix-wine-output.XXXXXX")
trap 'rm -f "$output"' EXIT
status=0
wine "$@" >"$output" 2>&1 || status=$?
cat "$output"
exit "$status"
