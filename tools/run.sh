#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
if [ ! -x build/default/velumora ]; then
    echo "Built the libraries; the velumora program is not part of this version yet." >&2
    exit 0
fi
exec build/default/velumora "$@"
