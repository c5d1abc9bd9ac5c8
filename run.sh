#!/usr/bin/env bash
# Installs what the program needs, builds the program alone (no tests, no benchmarks) in Release
# into build/, and starts Tonnelix in the current directory.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" run
"$here/scripts/build.sh" "$here/build" Release -DTONNELIX_TESTS=OFF -DTONNELIX_BENCH=OFF
exec "$here/build/tonnelix"
