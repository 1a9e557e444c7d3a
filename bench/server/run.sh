#!/usr/bin/env bash
# Opening a 10,000-topic project and reading all its tables: the server's driver, and vlx6 running
# an empty script on it, against the sqlite3 command-line tool reading the same tables, each pair
# interleaved round after round in this run; then what a script's walk over every topic caption
# adds to the open.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ratios=$here/../ratios.py
bin="$VLX_BENCH_DIR/bench_server_project"
sqlite3=/usr/bin/sqlite3
[ -x "$sqlite3" ] || { echo "server: $sqlite3 is not installed: skipped"; python3 "$ratios" record \
  "open 10,000-topic project, empty script" sqlite3 skipped; exit 0; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
file="$tmp/bench.vlx"
"$bin" --make "$file" --topics 10000

sql=""
for table in $("$sqlite3" "$file" "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"); do
  sql+="SELECT * FROM \"$table\";"
done
repeat=20
repeated_sql=""
for ((i = 0; i < repeat; i++)); do repeated_sql+="$sql"; done

interleave() { python3 "$ratios" interleave "$@"; }
interleave --rounds 11 --warmup 1 "open and read 10,000-topic project, process per run" \
  :: ours "$tmp" "$bin" --read "$file" :: sqlite3 "$tmp" "$sqlite3" "$file" "$sql"
interleave --rounds 5 "read all tables $repeat times in one process" \
  :: ours "$tmp" "$bin" --read "$file" --repeat $repeat :: sqlite3 "$tmp" "$sqlite3" "$file" "$repeated_sql"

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
interleave --rounds 21 --warmup 1 "open 10,000-topic project, empty script" \
  :: ours "$tmp" "$vlx6" "$file" "${empty[@]}" :: sqlite3 "$tmp" "$sqlite3" "$file" "$sql"
# The walk's share: each round's open with the walk over that round's open alone, less one.
interleave --rounds 11 "open and walk every caption" \
  :: walk "$tmp" "$vlx6" "$file" --silent script "--file=$tmp/walk.pas" :: open "$tmp" "$vlx6" "$file" "${empty[@]}"

# One round trip (open, fetch all tables, save one change, close) through vlx6lsvr's message entry
# point against the same reads and update done straight on SQLite, 5 repetitions in random order.
"$VLX_BENCH_DIR/bench_server_roundtrip" --benchmark_min_time=0.5 --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_format=json 2>/dev/null | python3 "$ratios"
