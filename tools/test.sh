#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (unit, peer and gui): first the default
# build (GCC), then the same tests and the libFuzzer targets under the address and
# undefined-behaviour sanitizers (Clang).
# Usage: tools/test.sh [preset ...]   (default, asan, clang; no argument: default and asan)
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default asan)
tools/install-deps.sh
jobs=$(nproc)
for preset in "${presets[@]}"; do
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset"
done
