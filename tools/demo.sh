#!/usr/bin/env bash
# Sets up, builds, lays out a sample BBS folder in demo/ and runs the door there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
rm -rf demo && mkdir -p demo
build/tools/cs_make_sample demo
cd demo
../build/door/cs
echo
echo "---- demo/cs.log ----"
cat cs.log 2>/dev/null || echo "(no log)"
