#!/usr/bin/env bash
# The editor widget against QTextEdit on the same ~300-page document, offscreen, both sides in
# this run (each in a process of its own, three rounds, medians): first paint, full layout,
# key-to-painted-frame and page-down frames (median and p99), peak memory. Goals: key and scroll
# medians at most 1.0x QTextEdit, key p99 within one frame (16 ms), first paint at most 0.5 s,
# layout at most 2x, leaving a modified topic for another at most 1.0x.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${VLX_BENCH_DIR:-$here/../../build/bench/bench}/bench_editor_widget
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for round in 1 2 3; do
  "$bin" --side ours >"$work/ours.$round" 2>/dev/null
  "$bin" --side qtextedit >"$work/peer.$round" 2>/dev/null
done
python3 - "$work" "$here/../ratios.py" <<'PY'
import glob, statistics, subprocess, sys
work, ratios = sys.argv[1], sys.argv[2]
def read(side):
    values = {}
    for path in sorted(glob.glob(f"{work}/{side}.*")):
        for line in open(path):
            name, value = line.split()
            values.setdefault(name, []).append(float(value))
    return {k: statistics.median(v) for k, v in values.items()}
ours, peer = read("ours"), read("peer")
for name, case in [("key_median_ms", "editor key frame median"), ("key_p99_ms", "editor key frame p99"),
                   ("pagedown_median_ms", "editor page-down frame median"),
                   ("pagedown_p99_ms", "editor page-down frame p99"), ("first_paint_s", "editor first paint"),
                   ("topic_switch_s", "topic editor switch (save, reload, paint)"),
                   ("full_layout_s", "editor full layout"), ("peak_mb", "editor peak memory")]:
    ratio = ours[name] / peer[name] if peer[name] else float("inf")
    print(f"{case}: ours {ours[name]:.3f}, QTextEdit {peer[name]:.3f}, ratio {ratio:.2f}")
    subprocess.run([sys.executable, ratios, "record", case, "QTextEdit", "%.2f" % ratio], check=True)
print(f"editor key frame p99: {ours['key_p99_ms']:.1f} ms (goal <= 16)")
print(f"editor first paint: {ours['first_paint_s']:.3f} s (goal <= 0.5)")
PY
