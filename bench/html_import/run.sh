#!/usr/bin/env bash
# A 1 MB HTML page (headings, paragraphs, lists, tables, links) imported into a document through
# the viewer, against pandoc reading the same page to its native form, both measured in this run
# (ratio below 1: we are faster; the goal is at most 0.3).
set -euo pipefail
"$VLX_BENCH_DIR/bench_html_import" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
