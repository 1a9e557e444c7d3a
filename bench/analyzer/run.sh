#!/usr/bin/env bash
# The analysis of the 1,000-chapter book of bench/import (imported as a project, en-US enabled):
# vlx6-testdriver analyse (links, counts, library items, keywords, every word spell-checked)
# against hunspell -l listing the misspelled words of pandoc's plain text of the same book,
# interleaved, 5 rounds after one untimed round, in this run. Goal: ours / hunspell <= 3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${VLX_BIN_DIR:-$here/../../build/bench/bin}
driver=$bin/vlx6-testdriver
ratios=$here/../ratios.py
pandoc=/usr/bin/pandoc
hunspell=/usr/bin/hunspell
chapters=${VLX_ANALYZER_CHAPTERS:-1000}
skip() {
  echo "analyzer: $1 (bench/packages.txt): skipped"
  python3 "$ratios" record analyzer hunspell skipped
  exit 0
}
[ -x "$pandoc" ] || skip "pandoc ($pandoc) is not installed"
[ -x "$hunspell" ] || skip "hunspell ($hunspell) is not installed"
[ -f /usr/share/hunspell/en_US.dic ] || skip "the en_US dictionary is not installed (hunspell-en-us)"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
VLX_BIN_DIR=$bin bash "$here/../import/make_project.sh" "$work" "$chapters"
(cd "$work" && "$driver" dictionaries book.vlx --enable=1033 >/dev/null </dev/null)
"$pandoc" "$work/book.epub" -t plain -o "$work/book.txt"
# What each side finds, once, outside the timed runs.
(cd "$work" && "$driver" analyse book.vlx >analysis.txt)
words=$(awk -F'|' '$2 == "Number of words" {print $3}' "$work/analysis.txt")
topics=$(awk -F'|' '$2 == "Number of topics" {print $3}' "$work/analysis.txt")
ours_misspelled=$(grep -c '^misspelled|' "$work/analysis.txt" || true)
theirs_misspelled=$("$hunspell" -l -d en_US "$work/book.txt" | wc -l)
text_words=$(wc -w <"$work/book.txt")
echo "analyzer: $topics topics, $words words, $text_words in pandoc's text; misspelled: ours $ours_misspelled," \
  "hunspell $theirs_misspelled"
python3 "$ratios" interleave --rounds 5 --warmup 1 analyzer \
  :: ours "$work" "$driver" analyse book.vlx \
  :: hunspell "$work" "$hunspell" -l -d en_US book.txt
