#!/usr/bin/env bash
# Installs what is missing, builds in Release into build/ and starts Tonnelix in the current directory.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" run
"$here/scripts/build.sh" "$here/build" Release
exec "$here/build/tonnelix"
