#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), configures the developer
# preset and builds into build/. With --packages-only it stops after the packages.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make pkg-config libncurses-dev libvterm-dev libgensio-dev libwrap0-dev
          googletest libgtest-dev libgmock-dev libbenchmark-dev python3-serial ccache
          scdoc groff-base dpkg-dev file lintian ser2net clang libclang-rt-dev clang-format
          clang-tidy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

if [ "${1:-}" = "--packages-only" ]; then
  exit 0
fi

# The developer preset (CMakePresets.json): build/, warnings as errors.
cmake --preset dev "$@"
cmake --build --preset dev -j "$(nproc)"
