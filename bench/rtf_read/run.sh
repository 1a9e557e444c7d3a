#!/usr/bin/env bash
# A pandoc-made RTF of the report-sized document (about 2 MB: lists, tables, links) read into a
# document, against pandoc reading the same file to plain text, both measured in this run (ratio
# below 1: we are faster; the goal is at most 0.3).
set -euo pipefail
"$VLX_BENCH_DIR/bench_rtf_read" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
