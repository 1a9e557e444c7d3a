#!/usr/bin/env bash
# Command-line parsing against QCommandLineParser.
set -euo pipefail
"$VLX_BENCH_DIR/bench_cmdline" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
