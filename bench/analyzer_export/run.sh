#!/usr/bin/env bash
# "Export all to Excel" of an analysis with 100,000 library-use rows through libxlsxwriter, against
# python3-xlsxwriter writing the same sheets and rows, both measured in this run. Goal: ours /
# python3-xlsxwriter <= 0.5.
set -euo pipefail
"$VLX_BENCH_DIR/bench_analyzer_export" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
