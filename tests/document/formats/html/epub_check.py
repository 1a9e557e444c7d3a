#!/usr/bin/env python3
"""Packs the pages of a folder into an EPUB 3 book and runs epubcheck on it: every *.xhtml file
becomes a chapter, style.css the book's style sheet, every picture (PNG, JPEG, GIF) an image. Prints epubcheck's
messages and exits with its exit code (0: the book is valid).

usage: epub_check.py FOLDER BOOK.epub"""
import os
import shutil
import subprocess
import sys
import zipfile

CONTAINER = """<?xml version="1.0" encoding="UTF-8"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles><rootfile full-path="OEBPS/package.opf" media-type="application/oebps-package+xml"/></rootfiles>
</container>
"""

NAV = """<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE html>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops" lang="en" xml:lang="en">
<head><meta charset="utf-8"/><title>Contents</title></head>
<body><nav epub:type="toc" id="toc"><ol>%s</ol></nav></body>
</html>
"""


def main(folder, book):
    names = sorted(os.listdir(folder))
    pages = [n for n in names if n.endswith(".xhtml")]
    types = {".png": "image/png", ".jpg": "image/jpeg", ".jpeg": "image/jpeg", ".gif": "image/gif"}
    pictures = [n for n in names if os.path.splitext(n)[1].lower() in types]
    items = ['<item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>',
             '<item id="css" href="style.css" media-type="text/css"/>']
    spine = []
    for i, page in enumerate(pages):
        items.append('<item id="p%d" href="%s" media-type="application/xhtml+xml"/>' % (i, page))
        spine.append('<itemref idref="p%d"/>' % i)
    for i, picture in enumerate(pictures):
        items.append('<item id="i%d" href="%s" media-type="%s"/>' % (i, picture, types[os.path.splitext(picture)[1].lower()]))
    opf = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           '<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id">\n'
           '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="id">urn:uuid:'
           '0b5f3b8e-2d3c-4f5e-9a1b-000000000052</dc:identifier><dc:title>Pages</dc:title>'
           '<dc:language>en</dc:language><meta property="dcterms:modified">2020-01-01T00:00:00Z</meta>'
           '</metadata>\n<manifest>%s</manifest>\n<spine>%s</spine>\n</package>\n') % ("".join(items), "".join(spine))
    nav = NAV % "".join('<li><a href="%s">%s</a></li>' % (p, p) for p in pages)
    with zipfile.ZipFile(book, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip", compress_type=zipfile.ZIP_STORED)
        z.writestr("META-INF/container.xml", CONTAINER, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("OEBPS/package.opf", opf, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr("OEBPS/nav.xhtml", nav, compress_type=zipfile.ZIP_DEFLATED)
        for name in pages + pictures + ["style.css"]:
            z.write(os.path.join(folder, name), "OEBPS/" + name, compress_type=zipfile.ZIP_DEFLATED)
    # The Debian program is the jar itself.
    r = subprocess.run(["java", "-jar", shutil.which("epubcheck"), book], capture_output=True, text=True)
    sys.stdout.write(r.stdout + r.stderr)
    return r.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
