#!/usr/bin/env bash
# A project of about 300 A4 pages (chapters of headings, text, tables, pictures, topic and web
# links) built by vlx6 with the default pdf and word templates, against the peers printing the same
# topics, interleaved round after round in this run:
#   PDF:  ours against weasyprint printing the topics as one HTML file with its CSS (from our HTML
#         writer, assemble.py).
#   Word: ours against LibreOffice headless converting our Word build to PDF, and against pandoc
#         converting that one HTML file to Word.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vlx6=${VLX_BIN_DIR:-$here/../../build/bench/bin}/vlx6
topics=${VLX_REPORT_TOPICS:-460}
ratios=$here/../ratios.py
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
corpus=$work/corpus
python3 "$here/corpus.py" "$topics" "$corpus"
(cd "$corpus" && "$vlx6" --verysilent script --file=make.pas </dev/null)
python3 "$here/assemble.py" "$corpus" "$corpus/one.html"

pdf=("$vlx6" bench.vlx --verysilent build "--only=Build pdf documentation" "--output=Build pdf documentation:$corpus/ours.pdf")
(cd "$corpus" && "${pdf[@]}" </dev/null)
pages=$(pdfinfo "$corpus/ours.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
python3 "$ratios" interleave "report pdf" :: ours "$corpus" "${pdf[@]}" \
  :: weasyprint "$corpus" /usr/bin/weasyprint one.html weasy.pdf
echo "report pdf: $topics topics, ${pages:-?} pages"

word=("$vlx6" bench.vlx --verysilent build "--only=Build word documentation" "--output=Build word documentation:$corpus/ours.docx")
(cd "$corpus" && "${word[@]}" </dev/null)
soffice=/usr/bin/soffice
convert=("$soffice" "-env:UserInstallation=file://$work/soffice" --headless --convert-to pdf --outdir "$corpus/lo" ours.docx)
if [ -x "$soffice" ]; then
  (cd "$corpus" && "${convert[@]}" >/dev/null 2>&1)  # the profile is made once, outside the rounds
fi
python3 "$ratios" interleave "report word" :: ours "$corpus" "${word[@]}" \
  :: LibreOffice "$corpus" "${convert[@]}" \
  :: pandoc "$corpus" /usr/bin/pandoc one.html -o pandoc.docx
