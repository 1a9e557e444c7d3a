#!/usr/bin/env bash
# The hyperlink dialog offscreen opened for a new link on a project of 1,000 and of 10,000 topics
# (each a process: start, load, open the project, open the dialog once untimed, then the median
# of 5 openings: its topic tree read and copied, set up, shown and painted), 3 rounds, interleaved:
# time(10,000) / time(1,000) of the medians (goal <= 11).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${VLX_BIN_DIR:-$here/../../build/bench/bin}
ratios=$here/../ratios.py
export QT_QPA_PLATFORM=offscreen
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
for n in 1000 10000; do "$bin/bench_hyperlink_dialog" make "$work/bench$n.vlx" "$n" 2>/dev/null; done
for round in 1 2 3; do
  for n in 1000 10000; do
    "$bin/bench_hyperlink_dialog" open "$work/bench$n.vlx" 2>/dev/null | awk -v n="$n" '$1 == "seconds" { print n, $2 }'
  done
done >"$work/open.txt"
python3 - "$work/open.txt" "$ratios" <<'PY'
import statistics, subprocess, sys
times = {}
for line in open(sys.argv[1]):
    n, seconds = line.split()
    times.setdefault(n, []).append(float(seconds))
if len(times.get("1000", [])) < 3 or len(times.get("10000", [])) < 3:
    sys.exit("hyperlink dialog: a run failed")
small, large = statistics.median(times["1000"]), statistics.median(times["10000"])
work = "hyperlink dialog shown ready"
print(f"{work}: 1,000 topics {small * 1000:.1f} ms, 10,000 topics {large * 1000:.1f} ms, "
      f"time(10,000) / time(1,000) = {large / small:.2f} (at most 11)")
subprocess.run([sys.executable, sys.argv[2], "record", f"{work}, 10,000 / 1,000 topics", "ours at 1,000",
                f"{large / small:.2f}"], check=False)
PY
