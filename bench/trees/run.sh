#!/usr/bin/env bash
# The project trees over a project of 1,000 and of 10,000 topics (the three models filled from the
# opened project and a saved "StatusToc" restored; a pasted 1,000-topic subtree followed), against
# QStandardItemModel holding the same rows, both measured in this run; then how the time grows
# from 1,000 to 10,000 topics. Opening and pasting run in processes of their own, so the tables'
# indexes and kept orders of one work do not carry into the other.
set -euo pipefail
here=$(dirname "$0")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for work in open paste; do
  "$VLX_BENCH_DIR/bench_trees" --benchmark_filter="^$work" --benchmark_format=json --benchmark_repetitions=5 \
    2>/dev/null >"$dir/$work.json"
done
python3 - "$dir" "$here/../ratios.py" <<'PY'
import json, statistics, subprocess, sys
folder, ratios = sys.argv[1], sys.argv[2]
runs = []
for work in ("open", "paste"):
    runs += json.load(open(f"{folder}/{work}.json"))["benchmarks"]
subprocess.run([sys.executable, ratios], input=json.dumps({"benchmarks": runs}), text=True, check=True)
def median(name):
    return statistics.median(b["real_time"] for b in runs
                             if b.get("run_name", b["name"]) == name and b.get("run_type", "iteration") == "iteration")
for work in ("open into the trees", "paste a 1,000-topic subtree"):
    growth = median(f"{work}, 10,000 topics/ours") / median(f"{work}, 1,000 topics/ours")
    print(f"{work}: time(10,000) / time(1,000) = {growth:.2f} (at most 11)")
    subprocess.run([sys.executable, ratios, "record", f"{work}, 10,000 / 1,000 topics", "ours at 1,000",
                    f"{growth:.2f}"], check=False)
PY
