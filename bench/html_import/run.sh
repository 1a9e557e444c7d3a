#!/usr/bin/env bash
# A 1 MB HTML page (headings, paragraphs, lists, tables, links) imported into a document through
# the viewer, against pandoc reading the same page to its native form, both measured in this run
# (ratio below 1: we are faster; the goal is at most 0.3). Then the growth of the pages that test
# the limits (deep divs and lists, 300,000 paragraphs, a row of cells spanning every column): each
# should grow as N.
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$VLX_BENCH_DIR/bench_html_import" --benchmark_format=json 2>/dev/null >"$out"
python3 "$(dirname "$0")/../ratios.py" <"$out"
python3 - "$out" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1])).get("benchmarks", []):
    if b.get("aggregate_name") == "BigO":
        print("%s: grows as %s" % (b["run_name"], b["big_o"]))
    elif b.get("aggregate_name") == "RMS":
        print("%s: rms %.0f %%" % (b["run_name"], 100 * b["rms"]))
PY
