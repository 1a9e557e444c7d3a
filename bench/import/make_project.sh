#!/usr/bin/env bash
# Makes the benchmark book and its project in DIR: DIR/book.epub (make_book.sh) and DIR/book.vlx, a
# new project the test driver imports the book into and saves. Other benchmarks start from these.
#
#   make_project.sh DIR [CHAPTERS]
# The driver is $VLX_BIN_DIR/vlx6-testdriver (default build/bench/bin); it uses the caller's HOME.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
driver=${VLX_BIN_DIR:-$here/../../build/bench/bin}/vlx6-testdriver
mkdir -p "$dir"
bash "$here/make_book.sh" "$dir/book.epub" "${2:-1000}"
rm -f "$dir/book.vlx"
(cd "$dir" && "$driver" import book.vlx book.epub >/dev/null </dev/null)
