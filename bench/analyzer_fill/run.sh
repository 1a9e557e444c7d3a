#!/usr/bin/env bash
# The analyser window's run over projects whose library items page holds 10,000 and 100,000 rows,
# and the same analysis without the model, the repetitions interleaved: how the run and the
# analysis grow from 10,000 to 100,000 rows. Goal: at most 11.
set -euo pipefail
here=$(dirname "$0")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$VLX_BENCH_DIR/bench_analyzer_fill" --benchmark_format=json --benchmark_repetitions=7 \
  --benchmark_enable_random_interleaving=true 2>/dev/null >"$dir/fill.json"
python3 - "$dir/fill.json" "$here/../ratios.py" <<'PY'
import json, statistics, subprocess, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
def times(name):
    return [b["real_time"] for b in runs
            if b.get("run_name", b["name"]) == name and b.get("run_type", "iteration") == "iteration"]
def median(name):
    return statistics.median(times(name))
def show(name):
    t = times(name)
    return f"{statistics.median(t):.0f} ms ({min(t):.0f}-{max(t):.0f})"
def record(work, growth):
    print(f"{work}: time(100,000) / time(10,000) = {growth:.2f} (at most 11)")
    subprocess.run([sys.executable, sys.argv[2], "record", f"{work}, 100,000 / 10,000 rows", "ours at 10,000",
                    f"{growth:.2f}"], check=False)
for work in ("analyzer run", "analyzer analysis alone"):
    print(f"{work}: 10,000 rows {show(work + ', 10,000 rows/ours')}, 100,000 rows {show(work + ', 100,000 rows/ours')}")
    record(work, median(f"{work}, 100,000 rows/ours") / median(f"{work}, 10,000 rows/ours"))
PY
