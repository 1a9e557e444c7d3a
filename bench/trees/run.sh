#!/usr/bin/env bash
# The project trees over a project of 1,000 and of 10,000 topics (the three models filled from the
# opened project and a saved "StatusToc" restored; a pasted 1,000-topic subtree followed), against
# QStandardItemModel holding the same rows, both measured in this run; then how the time grows
# from 1,000 to 10,000 topics.
set -euo pipefail
here=$(dirname "$0")
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$VLX_BENCH_DIR/bench_trees" --benchmark_format=json --benchmark_repetitions=5 2>/dev/null >"$json"
python3 "$here/../ratios.py" <"$json"
python3 - "$json" "$here/../ratios.py" <<'PY'
import json, statistics, subprocess, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
def median(name):
    times = [b["real_time"] for b in runs if b.get("run_name", b["name"]) == name and b.get("run_type") == "iteration"]
    return statistics.median(times)
for work in ("open into the trees", "paste a 1,000-topic subtree"):
    ratio = median(f"{work}, 10,000 topics/ours") / median(f"{work}, 1,000 topics/ours")
    print(f"{work}: time(10,000) / time(1,000) = {ratio:.2f} (at most 11)")
    subprocess.run([sys.executable, sys.argv[2], "record", f"{work}, 10,000 / 1,000 topics", "ours at 1,000", f"{ratio:.2f}"], check=False)
PY
