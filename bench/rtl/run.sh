#!/usr/bin/env bash
# Format against QString::asprintf.
set -euo pipefail
"$VLX_BENCH_DIR/bench_rtl_format" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
