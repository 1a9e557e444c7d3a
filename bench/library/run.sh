#!/usr/bin/env bash
# The library's mass import of 1,000 pictures and documents into a new project and its save,
# against the sqlite3 command-line tool creating a table and inserting the same files as blobs
# with readfile() in one transaction, round after round in this run. Goal: ours / sqlite3 <= 3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ratios=$here/../ratios.py
work="mass import of 1,000 pictures and documents and save"
sqlite3=/usr/bin/sqlite3
[ -x "$sqlite3" ] || { echo "library: $sqlite3 is not installed (bench/packages.txt): skipped"
  python3 "$ratios" record "$work" sqlite3 skipped; exit 0; }
bin="$VLX_BENCH_DIR/bench_library_import"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A home of its own, so that the user's settings play no part.
export HOME="$tmp/home"
mkdir -p "$HOME"
"$bin" --make "$tmp/files" --files 1000
echo "library: $(du -sh --exclude=import.sql "$tmp/files" | cut -f1) in 1,000 files"
python3 "$ratios" interleave --rounds 7 --warmup 1 "$work" \
  :: ours "$tmp" --fresh "$tmp/ours.vlx" "$bin" --import "$tmp/files" --project "$tmp/ours.vlx" \
  :: sqlite3 "$tmp/files" --fresh "$tmp/peer.db" --stdin "$tmp/files/import.sql" "$sqlite3" "$tmp/peer.db"
