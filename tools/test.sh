#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (unit, peer and gui).
# Usage: tools/test.sh [preset]   (default, asan or clang)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
tools/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
