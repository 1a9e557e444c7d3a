#!/usr/bin/env bash
# A 1,000-chapter ePub from pandoc (each chapter with a section and links) imported by the test
# driver into a new project and saved, against pandoc reading the same book to HTML (goal ours /
# pandoc <= 0.5); then ten Word documents (pandoc's, each with headings, a table and notes)
# imported in one run, against pandoc reading each of them to HTML (goal ours / pandoc <= 5).
# Each pair interleaved, 5 rounds after one untimed round, in this run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${VLX_BIN_DIR:-$here/../../build/bench/bin}
driver=$bin/vlx6-testdriver
ratios=$here/../ratios.py
pandoc=/usr/bin/pandoc
chapters=${VLX_IMPORT_CHAPTERS:-1000}
if [ ! -x "$pandoc" ]; then
  echo "import: pandoc ($pandoc) is not installed (bench/packages.txt): skipped"
  python3 "$ratios" record "import epub" pandoc skipped
  python3 "$ratios" record "import docx" pandoc skipped
  exit 0
fi
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
VLX_BIN_DIR=$bin bash "$here/make_project.sh" "$work" "$chapters"
topics=$(/usr/bin/sqlite3 "$work/book.vlx" 'select count(*) from topics' 2>/dev/null || echo '?')
echo "import epub: $chapters chapters, $topics topics"
# Each run imports into a new project.
python3 "$ratios" interleave --rounds 5 --warmup 1 "import epub" \
  :: ours "$work" --fresh "$work/new.vlx" "$driver" import new.vlx book.epub \
  :: pandoc "$work" "$pandoc" -f epub -t html book.epub -o book.html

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
  "$pandoc" "$words/chapter$i.md" -o "$words/chapter$i.docx"
done
docx=("$words"/chapter*.docx)
python3 "$ratios" interleave --rounds 5 --warmup 1 "import docx" \
  :: ours "$work" --fresh "$work/words.vlx" "$driver" import words.vlx "${docx[@]}" \
  :: pandoc "$work" /bin/sh -c 'for f in "$@"; do "$0" "$f" -o "$f.html"; done' "$pandoc" "${docx[@]}"
