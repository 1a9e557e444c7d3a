#!/usr/bin/env bash
# The picture to image map conversion over 1,000 and 10,000 topics: how its rewrite of the
# references grows from 1,000 to 10,000 topics.
set -euo pipefail
here=$(dirname "$0")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$VLX_BENCH_DIR/bench_library_item" --benchmark_format=json --benchmark_repetitions=3 2>/dev/null >"$dir/convert.json"
python3 - "$dir/convert.json" "$here/../ratios.py" <<'PY'
import json, statistics, subprocess, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
def median(name):
    return statistics.median(b["real_time"] for b in runs
                             if b.get("run_name", b["name"]) == name and b.get("run_type", "iteration") == "iteration")
work = "picture to image map conversion"
growth = median(f"{work}, 10,000 topics/ours") / median(f"{work}, 1,000 topics/ours")
print(f"{work}: time(10,000) / time(1,000) = {growth:.2f} (at most 11)")
subprocess.run([sys.executable, sys.argv[2], "record", f"{work}, 10,000 / 1,000 topics", "ours at 1,000",
                f"{growth:.2f}"], check=False)
PY
