#!/usr/bin/env bash
# A stored 10,000-paragraph body loaded and written as the editor's HTML body with its style sheet,
# against pandoc writing the same content from JSON as HTML, both measured in this run.
set -euo pipefail
"$VLX_BENCH_DIR/bench_html" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
