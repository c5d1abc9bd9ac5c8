#!/usr/bin/env bash
# Builds the Debian package tonnelix_<version>_amd64.deb from a Release build in build-package/,
# and prints its path. Its Depends come from dpkg-shlibdeps, plus fonts-liberation.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build-package}
"$here/scripts/setup.sh" run >&2
"$here/scripts/build.sh" "$dir" Release -DTONNELIX_TESTS=OFF -DTONNELIX_BENCH=OFF >&2
(cd "$dir" && cpack -G DEB >&2)
ls "$dir"/tonnelix_*_amd64.deb
