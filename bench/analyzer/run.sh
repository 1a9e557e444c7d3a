#!/usr/bin/env bash
# The analysis of the 1,000-chapter book of bench/import (imported as a project, en-US enabled):
# vlx6-testdriver analyse (links, counts, library items, keywords, every word spell-checked)
# against hunspell -l listing the misspelled words of pandoc's plain text of the same book,
# median of 3 runs each, in this run. Goal: ours / hunspell <= 3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${VLX_BIN_DIR:-$here/../../build/bench/bin}
driver=$bin/vlx6-testdriver
chapters=${VLX_ANALYZER_CHAPTERS:-1000}
for program in pandoc hunspell; do
  if ! command -v $program >/dev/null; then
    echo "$program is not installed (bench/packages.txt): skipped"
    exit 0
  fi
done
if [ ! -f /usr/share/hunspell/en_US.dic ]; then
  echo "the en_US dictionary is not installed (hunspell-en-us, bench/packages.txt): skipped"
  exit 0
fi
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
VLX_BIN_DIR=$bin bash "$here/../import/make_project.sh" "$work" "$chapters"
(cd "$work" && "$driver" dictionaries book.vlx --enable=1033 >/dev/null </dev/null)
pandoc "$work/book.epub" -t plain -o "$work/book.txt"
# What each side finds, once, outside the timed runs.
(cd "$work" && "$driver" analyse book.vlx >analysis.txt)
words=$(awk -F'|' '$2 == "Number of words" {print $3}' "$work/analysis.txt")
topics=$(awk -F'|' '$2 == "Number of topics" {print $3}' "$work/analysis.txt")
ours_misspelled=$(grep -c '^misspelled|' "$work/analysis.txt" || true)
theirs_misspelled=$(hunspell -l -d en_US "$work/book.txt" | wc -l)
text_words=$(wc -w <"$work/book.txt")

measure=$here/../site/measure.py
read -r ours oursmb ourscpu < <(python3 "$measure" "$work" "$driver" analyse book.vlx)
read -r theirs theirsmb theirscpu < <(python3 "$measure" "$work" hunspell -l -d en_US book.txt)
echo "analyzer ($topics topics, $words words, $text_words in pandoc's text; misspelled: ours $ours_misspelled," \
  "hunspell $theirs_misspelled):" \
  "ours $ours s ($oursmb MB, $ourscpu s processor), hunspell $theirs s ($theirsmb MB, $theirscpu s processor)," \
  "ratio $(python3 -c "print('%.2f' % ($ours / $theirs))")"
