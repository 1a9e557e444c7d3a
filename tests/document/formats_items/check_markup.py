#!/usr/bin/env python3
"""Parses every *.html golden with html.parser (tags must balance) and every *.xml golden with an
XML parser (the fragment inside a root that declares the WordprocessingML prefixes)."""
import pathlib
import sys
import xml.dom.minidom
from html.parser import HTMLParser

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}
ROOT = ('<root xmlns:w="urn:w" xmlns:v="urn:v" xmlns:o="urn:o" xmlns:r="urn:r" xmlns:wp="urn:wp" '
        'xmlns:a="urn:a" xmlns:pic="urn:pic" xmlns:mc="urn:mc" xmlns:wps="urn:wps" xmlns:wp14="urn:wp14">%s</root>')


class Balance(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.errors = [], []

    def handle_starttag(self, tag, attrs):
        if tag not in VOID:
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1] != tag:
            self.errors.append("unexpected </%s> at line %d" % (tag, self.getpos()[0]))
        else:
            self.stack.pop()

    def unknown_decl(self, data):
        self.errors.append("bad declaration %r" % data)


def check_html(path):
    p = Balance()
    text = path.read_text(encoding="utf-8", errors="strict")
    p.feed(text)
    p.close()
    if p.rawdata.strip():
        p.errors.append("unparsed rest %r" % p.rawdata[:40])
    if p.stack:
        p.errors.append("unclosed %s" % ", ".join(p.stack))
    # An attribute value that runs into the next tag means a quote escaped the value.
    for line_no, line in enumerate(text.splitlines(), 1):
        if line.count('"') % 2:
            p.errors.append("odd number of quotes at line %d" % line_no)
    return p.errors


def check_xml(path):
    try:
        xml.dom.minidom.parseString(ROOT % path.read_text(encoding="utf-8"))
    except Exception as e:  # noqa: BLE001 - any parse failure is the finding
        return [str(e)]
    return []


def main(root):
    failures = 0
    files = sorted(pathlib.Path(root).rglob("*.html")) + sorted(pathlib.Path(root).rglob("*.xml"))
    for f in files:
        errors = check_html(f) if f.suffix == ".html" else check_xml(f)
        for e in errors:
            print("%s: %s" % (f, e))
        failures += bool(errors)
    print("%d files checked, %d malformed" % (len(files), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
