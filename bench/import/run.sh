#!/usr/bin/env bash
# A 1,000-chapter ePub from pandoc (each chapter with a section and links) imported by the test
# driver into a new project and saved, against pandoc reading the same book to HTML, median of 3
# runs each, in this run (goal ours / pandoc <= 0.5).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${VLX_BIN_DIR:-$here/../../build/bench/bin}
chapters=${VLX_IMPORT_CHAPTERS:-1000}
measure=$here/../site/measure.py
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
if ! command -v pandoc >/dev/null; then
  echo "pandoc is not installed (bench/packages.txt): skipped"
  exit 0
fi
VLX_BIN_DIR=$bin bash "$here/make_project.sh" "$work" "$chapters"
topics=$(sqlite3 "$work/book.vlx" 'select count(*) from topics' 2>/dev/null || echo '?')
ratio() { python3 -c "print('%.3f' % ($1 / $2))"; }

# Each run imports into a new project.
read -r ours oursmb ourscpu < <(python3 "$measure" "$work" sh -c 'rm -f "$1" && exec "$0" import "$1" "$2"' \
  "$bin/vlx6-testdriver" book.vlx book.epub)
echo "import epub ($chapters chapters, $topics topics): ours $ours s ($oursmb MB, $ourscpu s processor)"
read -r peer peermb peercpu < <(python3 "$measure" "$work" pandoc -f epub -t html book.epub -o book.html)
echo "import epub: pandoc -f epub -t html $peer s ($peermb MB, $peercpu s processor), ratio $(ratio "$ours" "$peer")"
