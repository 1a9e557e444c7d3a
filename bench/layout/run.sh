#!/usr/bin/env bash
# A document of about 300 pages (headings, lists, a table and a picture every few pages) laid out
# and drawn onto the display-list recorder, against LibreOffice headless converting the same
# document (written by our RTF writer) to PDF, both measured in this run (goal: at most 0.15).
set -euo pipefail
"$VLX_BENCH_DIR/bench_layout" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
