#!/usr/bin/env bash
# Tables of 100,000 cells against ten tables of 10,000 cells: a ratio near 1 means linear time.
set -euo pipefail
"$VLX_BENCH_DIR/bench_tables" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
