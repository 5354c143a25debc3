#!/usr/bin/env bash
# Long explorer runs: whole door sessions from seeds, blocks of BLOCK seeds at a time, for a
# number of minutes, on JOBS processes at once (each takes every JOBS-th block, so the seeds
# never overlap and a run can be split across machines by FIRST). Failing seeds, their replay
# commands and their shrunk plans land in the output folder; the summary gives the sessions
# per minute.
#
#   tools/explore.sh [minutes] [first-seed] [jobs]
#   CS_EXPLORE=build-sanitize/explore/cs_explore tools/explore.sh 60     under the sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-10}
first=${2:-1}
jobs=${3:-1}
block=${BLOCK:-10000}
tool=${CS_EXPLORE:-build/explore/cs_explore}
out=${OUT:-explore-out}
[ -x "$tool" ] || { echo "explore.sh: $tool is not built (cmake --build --preset dev --target cs_explore)" >&2; exit 2; }
shopt -s nullglob
mkdir -p "$out/plans"
# The summary counts this run's blocks only; kept plans stay.
rm -f "$out"/block-*.txt

end=$(($(date +%s) + minutes * 60))
started=$(date +%s)

worker() {
  local k=$1 n=0 seed
  while [ "$(date +%s)" -lt "$end" ]; do
    seed=$((first + (n * jobs + k) * block))
    "$tool" --seeds "$block" --first "$seed" --keep "$out/plans" >"$out/block-$seed.txt" 2>&1 || true
    n=$((n + 1))
  done
}

pids=()
for ((k = 0; k < jobs; k++)); do
  worker "$k" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done

secs=$(($(date +%s) - started))
sessions=$(cat /dev/null "$out"/block-*.txt | awk '/sessions \(seeds/ {s += $1} END {print s + 0}')
failed=$(cat /dev/null "$out"/block-*.txt | awk '/sessions \(seeds/ {f += $(NF-1)} END {print f + 0}')
echo "== $sessions sessions in $secs s: $((sessions * 60 / (secs > 0 ? secs : 1))) sessions/minute on $jobs processes; $failed failed"
grep -h 'broken' /dev/null "$out"/block-*.txt | head -50 || true
[ "$failed" -eq 0 ]
