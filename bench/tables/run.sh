#!/usr/bin/env bash
# Tables of 100,000 cells against ten tables of 10,000 cells: a ratio near 1 means linear time.
# The cases run interleaved in random order, 5 rounds; each line gives the medians and the range.
set -euo pipefail
"$VLX_BENCH_DIR/bench_tables" --benchmark_format=json --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
