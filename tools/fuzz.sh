#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (in build-fuzz/) and runs every fuzz target for
# SECONDS (default 60) one after another, each from its seed corpus in fuzz/corpus/ plus what
# earlier runs found (kept in build-fuzz/corpus/). An input that crashes a target is kept in
# fuzz/crashes/TARGET/, where the replay tests of every build run it from then on.
# Usage: tools/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Every target fuzz/CMakeLists.txt declares.
  mapfile -t targets < <(sed -n 's/^cs_fuzz_target(\([a-z_0-9]*\).*/\1/p' fuzz/CMakeLists.txt)
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCS_FUZZ=ON \
  -DCS_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

status=0
summary=()
for t in "${targets[@]}"; do
  work="build-fuzz/corpus/$t"
  crashes="fuzz/crashes/$t"
  mkdir -p "$work" "$crashes"
  log="build-fuzz/fuzz_$t.log"
  # Long inputs only slow down the targets that take them apart byte by byte.
  case "$t" in
    ansi_terminal | telnet) max_len=1024 ;;
    *) max_len=4096 ;;
  esac
  echo "== $t: $seconds s"
  if ! "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$crashes/" -max_len="$max_len" "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  findings=$(grep -c -e '^==.*ERROR' -e 'check failed' -e 'runtime error' "$log" || true)
  summary+=("$(printf '%-14s %12s runs  %s findings' "$t" "${runs:-?}" "$findings")")
done
echo
printf '%s\n' "${summary[@]}"
find fuzz/crashes -type f ! -name .gitkeep | sed 's/^/kept: /'
exit $status
