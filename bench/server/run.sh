#!/usr/bin/env bash
# Opening a 10,000-topic project and reading all its tables: the server's driver against the
# sqlite3 command-line tool reading the same tables, both timed here in the same run.
set -euo pipefail
bin="$VLX_BENCH_DIR/bench_server_project"
command -v sqlite3 >/dev/null || { echo "server: sqlite3 not found" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
file="$tmp/bench.vlx"
"$bin" --make "$file" --topics 10000

sql=""
for table in $(sqlite3 "$file" "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"); do
  sql+="SELECT * FROM \"$table\";"
done
repeat=20
repeated_sql=""
for ((i = 0; i < repeat; i++)); do repeated_sql+="$sql"; done

# Milliseconds for running the command line given in "$@" $runs times.
runs=10
time_ms() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
report() {
  awk -v name="$1" -v ours="$2" -v peer="$3" \
    'BEGIN { printf "%s: ours %d ms, sqlite3 %d ms, ratio %.2f\n", name, ours, peer, (peer > 0 ? ours / peer : 0) }'
}

"$bin" --read "$file" && sqlite3 "$file" "$sql" >/dev/null  # warm the page cache
report "open and read 10,000-topic project (process per run, $runs runs)" \
  "$(time_ms "$bin" --read "$file")" "$(time_ms sqlite3 "$file" "$sql")"
report "read all tables $repeat times in one process ($runs runs)" \
  "$(time_ms "$bin" --read "$file" --repeat $repeat)" "$(time_ms sqlite3 "$file" "$repeated_sql")"

# One round trip (open, fetch all tables, save one change, close) through vlx6lsvr's message entry
# point against the same reads and update done straight on SQLite.
"$VLX_BENCH_DIR/bench_server_roundtrip" --benchmark_min_time=2 --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
