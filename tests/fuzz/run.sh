#!/bin/bash
# Runs libFuzzer targets of a VLX_LIBFUZZER build side by side, each for a while on a fresh copy of
# its corpus, at most JOBS at a time, and prints per target the seconds, inputs a second and the
# files of its findings (crash-, leak-, timeout-, oom-, slow-unit- inputs in OUT/<target>/).
#   tests/fuzz/run.sh BUILD SECONDS JOBS OUT [target...]
# Without targets it runs the document readers. Entropic scheduling is off: its bookkeeping costs
# these targets more than half their speed, and the plain schedule covers as much in a run. Each
# target has its corpus to itself, so the run never reads it again for other jobs' inputs. Inputs
# grow to MAX_LEN bytes (4096 unless set; 16384 for chm_container, whose compressed help files are
# about 11 KB), not to the largest file of the corpus. A sanitizer build keeps 5 frames of the
# stack of each allocation and release (ASAN_OPTIONS still wins): keeping 30 for every allocation
# costs the document readers about a tenth of their speed, and a finding replayed by hand
# (BUILD/tests/fuzz_<target> FILE) reports its full stacks.
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: $0 BUILD SECONDS JOBS OUT [target...]" >&2
  exit 2
fi
build=$1 seconds=$2 jobs=$3 out=$4
max_len=${MAX_LEN:-}
shift 4
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(rtf zvf_reader xml_load table_stream html_import)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"

run_one() {
  local target=$1 dir="$out/$1" len=${max_len:-4096}
  [ -n "$max_len" ] || [ "$target" != chm_container ] || len=16384
  rm -rf "$dir" && mkdir -p "$dir/corpus"
  cp "$here/corpus/$target/"* "$dir/corpus/"
  "$build/tests/fuzz_$target" -entropic=0 -reload=0 -max_len="$len" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log.txt" 2>&1 || true
}
export -f run_one
export build seconds out here max_len
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=5}
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

for target in "${targets[@]}"; do
  dir="$out/$target"
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log.txt" | tail -1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log.txt" | tail -1)
  findings=$(cd "$dir" && ls -1 crash-* leak-* timeout-* oom-* slow-unit-* 2>/dev/null | tr "\n" " " || true)
  echo "$target: ${seconds} s, ${runs:-?} inputs, ${rate:-?} inputs/s, findings: ${findings:-none}"
done
