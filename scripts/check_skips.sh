#!/usr/bin/env bash
# Fails when a test of a CTest run was skipped for a reason this machine could remove: only the
# reasons that tests/skips_allowed.txt lists (what no run can change, such as a file system that
# keeps every file in memory) may skip a test here.
#   scripts/check_skips.sh JUNIT_XML   (written by ctest --output-junit)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
/usr/bin/python3 - "${1:?usage: check_skips.sh JUNIT_XML}" "$here/tests/skips_allowed.txt" <<'PYTHON'
import re, sys, xml.etree.ElementTree as tree

report, allowed_file = sys.argv[1], sys.argv[2]
allowed = []
for line in open(allowed_file, encoding="utf-8"):
    line = line.rstrip("\n")
    if line and not line.startswith("#"):
        allowed.append(line.split("\t")[0])

def reason(output):
    # GoogleTest prints "file:line: Skipped", then the reason on the lines up to the verdict.
    found = re.search(r": Skipped\n(.*?)\n*\[  SKIPPED \]", output, re.S)
    return found.group(1).strip() if found else "(no reason given)"

refused = []
skipped = 0
for case in tree.parse(report).getroot().iter("testcase"):
    if case.find("skipped") is None:
        continue
    skipped += 1
    output = case.findtext("system-out") or ""
    why = reason(output)
    if not any(why.startswith(prefix) for prefix in allowed):
        refused.append((case.get("name"), why))
for name, why in refused:
    print(f"SKIPPED without an allowed reason: {name}: {why}", file=sys.stderr)
print(f"check_skips: {skipped} skipped, {len(refused)} of them for a reason this run could remove")
sys.exit(1 if refused else 0)
PYTHON
