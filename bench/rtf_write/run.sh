#!/usr/bin/env bash
# A 10,000-paragraph document (lists, a picture every 500 paragraphs, tables when the model has them)
# saved as RTF, against pandoc converting the same content from Markdown to RTF, both measured in this
# run (ratio below 1: we are faster; the goal is at most 0.25).
set -euo pipefail
"$VLX_BENCH_DIR/bench_rtf_write" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
