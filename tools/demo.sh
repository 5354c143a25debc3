#!/usr/bin/env bash
# Runs the demonstration from the source tree: installs what building the programs needs (only
# what is missing), builds the release preset into build-release/, installs it under
# build-release/stage/ and runs its cs-demo there on the sample board demo/: one whole
# call-back session, the door cs on this console (headless without a terminal, or with
# CS_HEADLESS=1), its COM1 served by the modem simulator, whose caller answers every question,
# hangs up, answers the call-back and types both passwords. Afterwards the activity log, the
# caller's record before and after, and his screen are shown.
#
# With --be-the-caller you are the caller: the caller's terminal is picocom on the simulator's
# pseudo-terminal, beside the door's screen in tmux (both installed when missing).
#
# With --editor it opens the settings editor cscfg in the sample board's door folder demo/CS
# instead (the board is laid out when missing): change settings, Save and Exit, and the next
# run of the demonstration uses them (it says so; delete demo/CS/CS.CFG for the sample's).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
if [ "${1:-}" = "--be-the-caller" ]; then
  install_missing "${build_packages[@]}" picocom tmux
else
  install_missing "${build_packages[@]}"
fi

stage=$PWD/build-release/stage
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target cs cscfg cs_modemsim cs_show_record \
  cs_make_sample cs_man_pages cs_man_page_cscfg cs_package_docs
cmake --install build-release --prefix "$stage" >/dev/null

if [ "${1:-}" = "--editor" ]; then
  [ -f demo/CS/CS.CFG ] || "$stage/libexec/call-sentinel/cs-make-sample" demo --board
  cd demo/CS && exec "$stage/bin/cscfg"
fi
if [ "${1:-}" = "--be-the-caller" ]; then
  exec "$stage/bin/cs-demo" --be-the-caller demo
fi
exec "$stage/bin/cs-demo" demo
