#!/usr/bin/env bash
# The whole check, as CI runs it: the suite passes in the developer build (warnings as errors)
# and again under AddressSanitizer and UndefinedBehaviorSanitizer, and the C++ files are
# formatted as .clang-format says. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== developer build and tests"
bash tools/setup.sh
ctest --preset dev -j "$(nproc)"

echo "== sanitizer build and tests"
cmake --preset sanitize
cmake --build --preset sanitize -j "$(nproc)"
ctest --preset sanitize -j "$(nproc)"

echo "== formatting (clang-format --dry-run --Werror)"
folders=()
for d in door config window platform tools tests bench fuzz editor; do
  [ -d "$d" ] && folders+=("$d")
done
find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 clang-format --dry-run --Werror
echo "== all checks passed"
