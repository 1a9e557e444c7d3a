#!/usr/bin/env bash
# The generation window offscreen running the html, epub and pdf builds of a 1,000-topic project
# against vlx6 --silent build of the same builds, interleaved, 3 rounds, in this run (each a
# process: start, load, open, build; goal: ratio <= 1.1). Then the window's log of 1,000 and of
# 10,000 lines, each flushed as it comes, 3 rounds: time(10,000) / time(1,000) (goal <= 11).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${VLX_BIN_DIR:-$here/../../build/bench/bin}
ratios=$here/../ratios.py
export QT_QPA_PLATFORM=offscreen
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
mapfile -t builds < <("$bin/bench_generation_window" make "$work/bench.vlx" 1000 2>/dev/null)
only=()
for name in "${builds[@]}"; do only+=("--only=$name"); done
python3 "$ratios" interleave --rounds 3 --warmup 1 "generation window html, epub and pdf, 1,000 topics" \
  :: ours "$work" "$bin/bench_generation_window" window "$work/bench.vlx" \
  :: "vlx6 --silent build" "$work" "$bin/vlx6" "$work/bench.vlx" --silent build "${only[@]}"
for round in 1 2 3; do
  for n in 1000 10000; do
    "$bin/bench_generation_window" log "$n" 2>/dev/null | awk -v n="$n" '$1 == "seconds" { print n, $2 }'
  done
done >"$work/log.txt"
python3 - "$work/log.txt" "$ratios" <<'PY'
import statistics, subprocess, sys
times = {}
for line in open(sys.argv[1]):
    n, seconds = line.split()
    times.setdefault(n, []).append(float(seconds))
small, large = statistics.median(times["1000"]), statistics.median(times["10000"])
work = "generation log flushed line by line"
print(f"{work}: 1,000 lines {small:.3f} s, 10,000 lines {large:.3f} s, "
      f"time(10,000) / time(1,000) = {large / small:.2f} (at most 11)")
subprocess.run([sys.executable, sys.argv[2], "record", f"{work}, 10,000 / 1,000 lines", "ours at 1,000",
                f"{large / small:.2f}"], check=False)
PY
