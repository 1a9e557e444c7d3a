#!/bin/sh
# Remakes paragraphs.docx, the Word 2007 document the LibreOffice converter tests import, with
# python3-docx. CI reads the committed file and needs neither.
set -eu
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY'
import docx
document = docx.Document()
document.add_heading('Converted heading', level=1)
document.add_paragraph('The first paragraph of the document.')
p = document.add_paragraph('A second paragraph with ')
p.add_run('bold words').bold = True
p.add_run(' and \u00fcml\u00e4uts.')
document.add_paragraph('The last paragraph.')
document.save('paragraphs.docx')
PY
