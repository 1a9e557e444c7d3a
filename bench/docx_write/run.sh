#!/usr/bin/env bash
# The 10,000-paragraph document of rtf_write saved as DOCX, against pandoc converting the same
# content from Markdown to DOCX, both measured in this run (ratio below 1: we are faster; the goal
# is at most 0.25).
set -euo pipefail
"$VLX_BENCH_DIR/bench_docx_write" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
