#!/usr/bin/env bash
# Writes the benchmark book: an ePub pandoc makes from generated Markdown, CHAPTERS chapters
# (default 1,000), each with a few paragraphs of English text, a link to the next chapter and one
# section with a link back. The same arguments always give the same book.
#
#   make_book.sh OUT.epub [CHAPTERS]
set -euo pipefail
out=$1
chapters=${2:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$chapters" "$work/book.md" <<'PY'
import random, sys
chapters, target = int(sys.argv[1]), sys.argv[2]
words = ("the project topic editor page build template style table picture link section chapter "
         "text help file folder index search window reader writer format output user guide each "
         "every when then with from into after before while which where other many some most "
         "first second third small large simple clear short long quick open close save print "
         "import export create change remove select insert update check install write read").split()
rnd = random.Random(40)
def sentence():
    s = " ".join(rnd.choice(words) for _ in range(rnd.randint(8, 16)))
    return s[0].upper() + s[1:] + "."
def paragraph():
    return " ".join(sentence() for _ in range(rnd.randint(3, 6)))
with open(target, "w", encoding="utf-8") as f:
    f.write("---\ntitle: Benchmark Book\nauthor: Benchmarks\nlang: en-US\n---\n\n")
    for n in range(1, chapters + 1):
        following = n % chapters + 1
        f.write("# Chapter %d {#c%d}\n\n%s\n\n%s See [chapter %d](#c%d).\n\n"
                % (n, n, paragraph(), paragraph(), following, following))
        f.write("## Section %d.1 {#c%d-s}\n\n%s Back to [chapter %d](#c%d).\n\n"
                % (n, n, paragraph(), n, n))
PY
SOURCE_DATE_EPOCH=1577836800 /usr/bin/pandoc "$work/book.md" --epub-chapter-level=1 -o "$out"
