#!/usr/bin/env bash
# The project trees over a project of 1,000 and of 10,000 topics (the three models filled from the
# opened project and a saved "StatusToc" restored; a pasted 1,000-topic subtree followed), against
# QStandardItemModel holding the same rows, both measured in this run; then how the time grows
# from 1,000 to 10,000 topics. Opening and pasting run in processes of their own, so the tables'
# indexes and kept orders of one work do not carry into the other; each side pastes in processes
# of its own too, in rounds taking turns, so both start from the same freshly opened project (the
# rows a paste adds and the bench deletes again stay in the table's store and grow it).
set -euo pipefail
here=$(dirname "$0")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
run() {
  "$VLX_BENCH_DIR/bench_trees" --benchmark_filter="$1" --benchmark_format=json --benchmark_repetitions="$2" \
    2>/dev/null >"$dir/$3.json"
}
run '^open' 5 open
for round in 1 2 3; do
  run '^paste.*/ours$' 3 "paste-ours-$round"
  run '^paste.*/qstandarditemmodel$' 3 "paste-peer-$round"
done
python3 - "$dir" "$here/../ratios.py" <<'PY'
import glob, json, statistics, subprocess, sys
folder, ratios = sys.argv[1], sys.argv[2]
runs = []
for path in sorted(glob.glob(f"{folder}/*.json")):
    runs += [b for b in json.load(open(path))["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
subprocess.run([sys.executable, ratios], input=json.dumps({"benchmarks": runs}), text=True, check=True)
def median(name):
    return statistics.median(b["real_time"] for b in runs if b.get("run_name", b["name"]) == name)
for work in ("open into the trees", "paste a 1,000-topic subtree"):
    growth = median(f"{work}, 10,000 topics/ours") / median(f"{work}, 1,000 topics/ours")
    print(f"{work}: time(10,000) / time(1,000) = {growth:.2f} (at most 11)")
    subprocess.run([sys.executable, ratios, "record", f"{work}, 10,000 / 1,000 topics", "ours at 1,000",
                    f"{growth:.2f}"], check=False)
PY
