#!/usr/bin/env python3
"""Reads Google Benchmark JSON on stdin and prints, for every case measured as "<case>/ours" and
"<case>/<peer>", the two times and the ratio ours / peer (below 1 means we are faster)."""
import json
import sys

data = json.load(sys.stdin)
times = {}
for b in data.get("benchmarks", []):
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
        continue
    if b.get("error_occurred"):  # a peer that is not installed: skipped, not timed
        continue
    name = b.get("run_name", b["name"])
    case, _, who = name.rpartition("/")
    times.setdefault(case, {})[who] = (b["real_time"], b["time_unit"])
for case, entries in times.items():
    ours = entries.get("ours")
    for who, (t, unit) in entries.items():
        if who == "ours" or ours is None:
            continue
        print(f"{case}: ours {ours[0]:.1f} {ours[1]}, {who} {t:.1f} {unit}, ratio {ours[0] / t:.2f}")
