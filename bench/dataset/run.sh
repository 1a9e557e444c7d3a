#!/usr/bin/env bash
# Locate, filtered sorted walk and sorted walk over 100,000 rows: the in-memory tables against
# the same queries on an indexed in-memory SQLite database, both measured in this run.
set -euo pipefail
"$VLX_BENCH_DIR/bench_dataset" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
