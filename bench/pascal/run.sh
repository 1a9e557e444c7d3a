#!/usr/bin/env bash
# Runs each benchmark program in our Pascal engine and in python3, in this run, and prints
# "name: ours X ms, python3 Y ms, ratio Z" (ratio = ours / python3; below 1 is faster).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="${VLX_BENCH_DIR:?VLX_BENCH_DIR must name the folder of the benchmark executables}/bench_pascal"
for name in fib concat sort int64 hostcall; do
  ours=$("$bin" "$name" 2>/dev/null)
  py=$(python3 "$here/cases.py" "$name" 2>/dev/null)
  ratio=$(python3 -c "print('%.2f' % ($ours / $py))")
  echo "$name: ours $ours ms, python3 $py ms, ratio $ratio"
done
