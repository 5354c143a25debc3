#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing), configures
# the developer preset and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

install_missing "${build_packages[@]}" ccache googletest libgtest-dev libgmock-dev \
  libbenchmark-dev python3-serial groff-base dpkg-dev file lintian ser2net clang \
  libclang-rt-dev clang-format picocom tmux

# The developer preset (CMakePresets.json): build/, warnings as errors.
cmake --preset dev "$@"
cmake --build --preset dev -j "$(nproc)"
