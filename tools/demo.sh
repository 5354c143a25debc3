#!/usr/bin/env bash
# Sets up, builds and runs one whole call-back session for real: the door `cs` on this console
# (headless without a terminal, or with CS_HEADLESS=1), its COM1 served over RFC 2217 by the
# modem simulator, behind which a simulated caller answers every question, hangs up, takes the
# call-back and types both passwords. Afterwards the activity log and the caller's record,
# before and after, are shown. The sample BBS folder is demo/.
#
# With --editor it opens the settings editor cscfg on the sample folder instead (made when
# missing, kept when there): change settings, Save and Exit, and the next run of the door in
# that folder (without --editor the folder is laid out afresh) uses them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
if [ "${1:-}" = "--editor" ]; then
  [ -f demo/CS.CFG ] || { rm -rf demo && mkdir -p demo && build/tools/cs_make_sample demo --remote; }
  cd demo && exec ../build/editor/cscfg
fi
rm -rf demo && mkdir -p demo
build/tools/cs_make_sample demo --remote
cp demo/EXITINFO.BBS demo/EXITINFO.BEFORE

# The caller's side: the simulator's usual caller answers every question in order, writes
# down the session password the door shows him and types it back after the call-back.
build/tools/cs_modemsim --port 0 --port-file demo/modemsim.port --log demo/modemsim.log \
  --caller-screen demo/caller-screen.txt --once --connect "CONNECT 2400" --usual-caller \
  --dial 'CONNECT 2400@8' >demo/modemsim.out 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -s demo/modemsim.port ] && break
  sleep 0.1
done
if [ ! -s demo/modemsim.port ]; then
  echo "The modem simulator did not start:" >&2
  cat demo/modemsim.out >&2
  exit 1
fi

if [ ! -t 0 ] || [ ! -t 1 ]; then
  export CS_HEADLESS=1
fi
(cd demo && CS_COM1="rfc2217://127.0.0.1:$(cat modemsim.port)" ../build/door/cs)

echo
echo "---- demo/cs.log ----"
cat demo/cs.log 2>/dev/null || echo "(no log)"
echo
echo "---- the caller's record in demo/EXITINFO.BBS ----"
build/tools/cs_show_record demo/EXITINFO.BEFORE demo/EXITINFO.BBS
echo
echo "---- the caller's screen at the end ----"
cat demo/caller-screen.txt 2>/dev/null || echo "(not kept)"
