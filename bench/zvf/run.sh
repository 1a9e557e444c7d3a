#!/usr/bin/env bash
# Load and save of a 10,000-paragraph document as binary ZVF against pandoc reading and writing the
# same content as JSON, both measured in this run (ratio below 1: we are faster); then 1,000 small
# bodies inserted into one document, with the cost of the last hundred over the first hundred.
set -euo pipefail
out=$("$VLX_BENCH_DIR/bench_zvf" --benchmark_format=json 2>/dev/null)
echo "$out" | python3 "$(dirname "$0")/../ratios.py"
echo "$out" | python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if "last100_over_first100" in b:
        print("insert_bodies (1000): last hundred over first hundred %.2f" % b["last100_over_first100"])
'
