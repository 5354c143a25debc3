#!/usr/bin/env bash
# The whole check, as CI runs it, cheapest first: the C++ files are formatted as .clang-format
# says; the suite passes in the developer build (warnings as errors); clang-tidy finds nothing
# in the sources (.clang-tidy); the suite passes again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Installs what is missing first. Each stage tells its time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

# The program's sources, and every folder of C++ the project keeps.
source_folders=(door editor config window platform tools explore)
cpp_folders=("${source_folders[@]}" tests bench fuzz)

stage_start=$SECONDS
stage() {
  [ -n "${stage_name:-}" ] && echo "-- $stage_name: $((SECONDS - stage_start)) s"
  stage_name="$1"
  stage_start=$SECONDS
  echo "== $1"
}

stage "packages"
bash tools/setup.sh --packages-only

stage "formatting (clang-format --dry-run --Werror)"
folders=()
for d in "${cpp_folders[@]}"; do
  [ -d "$d" ] && folders+=("$d")
done
find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 clang-format --dry-run --Werror

stage "developer build and tests"
bash tools/setup.sh
ctest --preset dev -j "$jobs"

stage "clang-tidy"
# The developer build wrote build/compile_commands.json; every source file of the program's
# folders that it compiles is checked, with the headers of those folders.
regex="$(IFS='|'; echo "^$PWD/(${source_folders[*]})/")"
run-clang-tidy -p build -j "$jobs" -quiet "$regex" >build/clang-tidy.log 2>&1 || {
  sed 's/\x1b\[[0-9;]*m//g' build/clang-tidy.log | grep -E '(error|warning):' | sort -u
  echo "clang-tidy found the above (whole output: build/clang-tidy.log)" >&2
  exit 1
}

stage "sanitizer build and tests"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

stage "done"
echo "== all checks passed"
