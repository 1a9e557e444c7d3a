#!/usr/bin/env bash
# Opening a 10,000-topic project and reading all its tables: the server's driver, and vlx6 running
# an empty script on it, against the sqlite3 command-line tool reading the same tables, all timed
# here in the same run; then what a script's walk over every topic caption adds to the open.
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

# vlx6 in a home of its own, so that the user's settings play no part.
vlx6="$VLX_BIN_DIR/vlx6"
export HOME="$tmp/home"
mkdir -p "$HOME"
cat >"$tmp/walk.pas" <<'PAS'
var t: string; n: Integer;
begin
  n := 0;
  t := VlxTopics.GetTopicFirst;
  while t <> '' do begin
    n := n + Length(VlxTopics.GetTopicCaption(t));
    t := VlxTopics.GetTopicNext(t);
  end;
  if n = 0 then printfln('no captions', []);
end.
PAS
empty=(--silent script "--execute=begin end.")
walk=(--silent script "--file=$tmp/walk.pas")
"$vlx6" "$file" "${empty[@]}" >/dev/null  # the settings file is made once
# The three commands in turn, round after round, and the median of each: a change of the
# machine's load during the measurement weighs on all three alike.
us_once() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
rounds=21
open_us=() walk_us=() peer_us=()
for ((r = 0; r < rounds; r++)); do
  open_us+=("$(us_once "$vlx6" "$file" "${empty[@]}")")
  walk_us+=("$(us_once "$vlx6" "$file" "${walk[@]}")")
  peer_us+=("$(us_once sqlite3 "$file" "$sql")")
done
open=$(printf '%s\n' "${open_us[@]}" | median)
walked=$(printf '%s\n' "${walk_us[@]}" | median)
peer=$(printf '%s\n' "${peer_us[@]}" | median)
# The walk is the median of each round's walk less that round's open: a difference of two medians
# swings with the load.
walk_only=$(for ((r = 0; r < rounds; r++)); do echo $((walk_us[r] - open_us[r])); done | median)
awk -v ours="$open" -v peer="$peer" -v rounds=$rounds \
  'BEGIN { printf "open 10,000-topic project with an empty script (vlx6, process per run, median of %d): ours %.1f ms, sqlite3 %.1f ms, ratio %.2f\n", rounds, ours / 1000, peer / 1000, (peer > 0 ? ours / peer : 0) }'
awk -v open="$open" -v walk="$walked" -v only="$walk_only" -v rounds=$rounds \
  'BEGIN { printf "open and walk every caption (median of %d): %.1f ms, the walk %.1f ms, walk / open %.2f\n", rounds, walk / 1000, only / 1000, (open > 0 ? only / open : 0) }'

# One round trip (open, fetch all tables, save one change, close) through vlx6lsvr's message entry
# point against the same reads and update done straight on SQLite.
"$VLX_BENCH_DIR/bench_server_roundtrip" --benchmark_min_time=2 --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
