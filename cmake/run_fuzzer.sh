#!/bin/sh
# Runs a fuzz target for a bounded time on its corpus: run_fuzzer.sh <target> <folder> <seconds> [flags...]
# The corpus lives in <folder>/corpus, seeded by the target's own writers; findings land in <folder>/.
set -eu
target=$1 folder=$2 seconds=$3
shift 3
mkdir -p "$folder/corpus"
QZR_FUZZ_SEEDS="$folder/corpus" exec "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$folder/" "$@" "$folder/corpus"
