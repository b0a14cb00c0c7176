#!/usr/bin/env bash
# Builds the libFuzzer targets of the sanitizer build and fuzzes each (or the named ones) for a
# while, keeping what each finds in build/asan/corpus/<target> for the next run.
# Usage: tools/fuzz.sh [seconds] [fuzzer ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
tools/install-deps.sh
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for f in Tests/Fuzz/*.cpp; do
        grep -q LLVMFuzzerTestOneInput "$f" && names+=("$(basename "$f" .cpp)")
    done
fi
cmake --preset asan >/dev/null
cmake --build --preset asan --target "${names[@]}"
export LSAN_OPTIONS=suppressions=$PWD/Tests/lsan.supp:print_suppressions=0
status=0
for name in "${names[@]}"; do
    corpus=build/asan/corpus/$name
    mkdir -p "$corpus"
    echo "== $name for ${seconds}s"
    if ! build/asan/Tests/Fuzz/"$name" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix=build/asan/"$name"- "$corpus" Tests/Fuzz/Corpus/"$name" 2>build/asan/"$name".log; then
        status=1
        tail -n 40 build/asan/"$name".log
    else
        grep -E "stat::number_of_executed_units|Done" build/asan/"$name".log | tail -n 2
    fi
done
exit $status
