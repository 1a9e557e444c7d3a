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

# Ten Word documents (pandoc's, each with headings, a table and notes) imported by the test driver
# in one run, against pandoc reading each of them to HTML (goal ours / pandoc <= 5).
words=$work/word
mkdir -p "$words"
for i in $(seq 1 10); do
  python3 - "$i" > "$words/chapter$i.md" <<'PY'
import sys
i = int(sys.argv[1])
print(f"# Document {i}\n")
for s in range(1, 9):
    print(f"## Section {i}.{s}\n")
    for p in range(6):
        print(f"Paragraph {p} of section {s} in document {i}, with words enough to wrap over a line or two "
              f"and a note[^n{s}_{p}].\n")
        print(f"[^n{s}_{p}]: The note of paragraph {p} in section {s}.\n")
    print("| Name | Value |\n|------|-------|\n| one | 1 |\n| two | 2 |\n")
PY
  pandoc "$words/chapter$i.md" -o "$words/chapter$i.docx"
done
read -r ours oursmb ourscpu < <(python3 "$measure" "$work" sh -c 'rm -f "$1" && exec "$0" import "$@"' \
  "$bin/vlx6-testdriver" words.vlx "$words"/chapter*.docx)
echo "import docx (10 documents): ours $ours s ($oursmb MB, $ourscpu s processor)"
read -r peer peermb peercpu < <(python3 "$measure" "$work" sh -c 'for f in "$@"; do pandoc "$f" -o "$f.html"; done' \
  sh "$words"/chapter*.docx)
echo "import docx: pandoc to html, each file $peer s ($peermb MB, $peercpu s processor), ratio $(ratio "$ours" "$peer")"
