#!/usr/bin/env bash
# Save and load of the 10,000-paragraph benchmark document in the XML form against xmllint
# reformatting and checking the same file, both measured in this run (ratio below 1: we are faster).
set -euo pipefail
out=$("$VLX_BENCH_DIR/bench_xml" --benchmark_format=json 2>/dev/null)
echo "$out" | python3 "$(dirname "$0")/../ratios.py"
