#!/bin/sh
# Fuzzes one libFuzzer target from its seeds for a few seconds. New inputs go to a folder of the
# run's own, removed afterwards, so the seeds are only read; a crash's input is kept in ARTIFACTS.
# Usage: FuzzBriefly.sh FUZZER SEEDS ARTIFACTS SECONDS
set -eu
fuzzer=$1 seeds=$2 artifacts=$3 seconds=$4
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$artifacts"
"$fuzzer" -seed=1 -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$seeds"
