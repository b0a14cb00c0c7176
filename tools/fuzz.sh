#!/usr/bin/env bash
# Builds the fuzz preset and runs each fuzzer (or the named ones) for a while.
# Usage: tools/fuzz.sh [seconds] [fuzzer ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
tools/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for f in Tests/Fuzz/*.cpp; do
        grep -q LLVMFuzzerTestOneInput "$f" && names+=("$(basename "$f" .cpp)")
    done
fi
status=0
for name in "${names[@]}"; do
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=Tests/Fuzz/Corpus/$name
    [ -d "$seeds" ] || seeds=
    echo "== $name for ${seconds}s"
    if ! build/fuzz/Tests/Fuzz/"$name" -max_total_time="$seconds" -print_final_stats=1 "$corpus" $seeds 2>build/fuzz/"$name".log; then
        status=1
        tail -n 40 build/fuzz/"$name".log
    else
        grep -E "stat::number_of_executed_units|Done" build/fuzz/"$name".log | tail -n 2
    fi
done
exit $status
