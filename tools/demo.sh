#!/usr/bin/env bash
# Sets up, builds, lays out a sample BBS folder in demo/ with a caller on COM1, and runs the
# door there. COM1 is the modem simulator (build/tools/cs_modemsim) serving RFC 2217 on
# 127.0.0.1: a Hayes modem on line with the sample caller, who goes through the briefing,
# is called back and types both passwords. Afterwards the activity log and the caller's last
# screen are shown. Without a terminal (or with CS_HEADLESS=1) the door runs headless;
# CS_DEMO_LOCAL=1 runs the session of a caller at the local console instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
rm -rf demo && mkdir -p demo
if [ ! -t 0 ] || [ ! -t 1 ]; then
  export CS_HEADLESS=1
fi
if [ -n "${CS_DEMO_LOCAL:-}" ]; then
  build/tools/cs_make_sample demo
  (cd demo && ../build/door/cs)
else
  build/tools/cs_make_sample demo --remote
  build/tools/cs_modemsim --port 0 --port-file demo/.modemsim-port --log demo/modemsim.log \
    --caller-screen demo/caller-screen.txt --scenario demo --once >/dev/null &
  sim=$!
  trap 'kill "$sim" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    [ -s demo/.modemsim-port ] && break
    sleep 0.1
  done
  port=$(cat demo/.modemsim-port)
  (cd demo && CS_COM1="rfc2217://127.0.0.1:$port" ../build/door/cs)
fi
echo
echo "---- demo/cs.log ----"
cat demo/cs.log 2>/dev/null || echo "(no log)"
if [ -f demo/caller-screen.txt ]; then
  echo "---- the caller's screen at the end (demo/caller-screen.txt) ----"
  awk '{ sub(/[ \t]+$/, ""); line[NR] = $0; if ($0 != "") { if (!first) first = NR; last = NR } }
       END { for (i = first; i <= last; i++) print line[i] }' demo/caller-screen.txt
fi
