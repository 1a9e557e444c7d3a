#!/usr/bin/env bash
# A project of about 300 A4 pages (chapters of headings, text, tables, pictures, topic and web
# links) built by vlx6 with the default pdf and word templates, against the peers printing the same
# topics, median of 3 runs each, in this run:
#   PDF:  ours against weasyprint printing the topics as one HTML file with its CSS (from our HTML
#         writer, assemble.py); goal ours / weasyprint <= 0.2.
#   Word: ours against LibreOffice headless converting our Word build to PDF; goal <= 0.5.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vlx6=${VLX_BIN_DIR:-$here/../../build/bench/bin}/vlx6
topics=${VLX_REPORT_TOPICS:-460}
measure=$here/../site/measure.py
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
corpus=$work/corpus
python3 "$here/corpus.py" "$topics" "$corpus"
(cd "$corpus" && "$vlx6" --verysilent script --file=make.pas </dev/null)
python3 "$here/assemble.py" "$corpus" "$corpus/one.html"
ratio() { python3 -c "print('%.3f' % ($1 / $2))"; }

read -r pdf pdfmb pdfcpu < <(python3 "$measure" "$corpus" "$vlx6" bench.vlx --verysilent build \
  "--only=Build pdf documentation" "--output=Build pdf documentation:$corpus/ours.pdf")
pages=$(pdfinfo "$corpus/ours.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
echo "report pdf ($topics topics, ${pages:-?} pages): ours $pdf s ($pdfmb MB, $pdfcpu s processor)"
if command -v weasyprint >/dev/null; then
  read -r weasy weasymb weasycpu < <(python3 "$measure" "$corpus" weasyprint one.html weasy.pdf)
  echo "report pdf: weasyprint $weasy s ($weasymb MB, $weasycpu s processor), ratio $(ratio "$pdf" "$weasy")"
else
  echo "weasyprint is not installed (bench/packages.txt): skipped"
fi

read -r word wordmb wordcpu < <(python3 "$measure" "$corpus" "$vlx6" bench.vlx --verysilent build \
  "--only=Build word documentation" "--output=Build word documentation:$corpus/ours.docx")
echo "report word: ours $word s ($wordmb MB, $wordcpu s processor)"
if command -v soffice >/dev/null; then
  profile="-env:UserInstallation=file://$work/soffice"
  convert=(soffice "$profile" --headless --convert-to pdf --outdir "$corpus/lo" ours.docx)
  (cd "$corpus" && "${convert[@]}" >/dev/null 2>&1)  # the profile is made once, outside the runs
  read -r lo lomb locpu < <(python3 "$measure" "$corpus" "${convert[@]}")
  echo "report word: LibreOffice to PDF $lo s ($lomb MB, $locpu s processor), ratio $(ratio "$word" "$lo")"
else
  echo "LibreOffice is not installed: skipped"
fi
