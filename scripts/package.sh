#!/usr/bin/env bash
# Builds the Debian package tonnelix_<version>_amd64.deb from a Release build in the given folder
# (build-package/ unless given; the program alone is built there), and prints its path. Its
# Depends come from dpkg-shlibdeps, plus what is loaded by name at run time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build-package}
"$here/scripts/setup.sh" run >&2
"$here/scripts/build.sh" "$dir" Release -DTONNELIX_TESTS=OFF -DTONNELIX_BENCH=OFF >&2
(cd "$dir" && cpack -G DEB >&2)
ls "$dir"/tonnelix_*_amd64.deb
