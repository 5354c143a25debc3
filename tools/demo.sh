#!/usr/bin/env bash
# Sets up, builds, lays out a sample BBS folder in demo/ and runs the door there on the local
# console, then shows the activity log it wrote. Without a terminal (or with CS_HEADLESS=1)
# the door runs headless and only the log is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
rm -rf demo && mkdir -p demo
build/tools/cs_make_sample demo
if [ ! -t 0 ] || [ ! -t 1 ]; then
  export CS_HEADLESS=1
fi
(cd demo && ../build/door/cs)
echo
echo "---- demo/cs.log ----"
cat demo/cs.log 2>/dev/null || echo "(no log)"
