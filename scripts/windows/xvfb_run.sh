#!/usr/bin/env bash
# Runs a command with an X server of its own (DISPLAY exported), for Wine's windows; the server
# goes when the command ends. Usage: xvfb_run.sh COMMAND [ARGUMENT...]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/xvfb.sh"
make_scratch
start_xvfb
status=0
"$@" || status=$?
exit "$status"
