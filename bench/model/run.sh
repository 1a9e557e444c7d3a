#!/usr/bin/env bash
# Appending 10,000 and 100,000 items with a list marker in every tenth paragraph to a document,
# against the same runs appended to a vector of structs, both measured in this run.
set -euo pipefail
"$VLX_BENCH_DIR/bench_model_append" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
