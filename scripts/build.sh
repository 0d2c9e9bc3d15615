#!/usr/bin/env bash
# Configures and builds into ./build (Release with debug info): the given targets, or
# everything when none are given.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ccache-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build build -j"$(nproc)" "${targets[@]}"
else
  cmake --build build -j"$(nproc)"
fi
