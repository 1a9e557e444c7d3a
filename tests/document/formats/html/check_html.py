#!/usr/bin/env python3
"""Checks HTML files the writers made: every non-void element closed in order (html.parser); in
XHTML every attribute value quoted and every empty element closed; fragments (no document type,
no html element) parsed by html5lib in strict mode; whole HTML documents by "xmllint --html" and
XHTML documents by "xmllint" as XML. Prints one line per finding and exits 1 when there is one.

usage: check_html.py FILE...   (a name containing "xhtml" marks an XHTML file)"""
import html.entities
import os
import re
import shutil
import subprocess
import sys
import tempfile
from html.parser import HTMLParser

try:
    import html5lib
except ImportError:  # the Debian interpreter has python3-html5lib even when another one runs us
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    html5lib = None

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"}
TAG = re.compile(r"<([A-Za-z][A-Za-z0-9]*)((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>")
ATTR = re.compile(r"\s*([A-Za-z_:][-A-Za-z0-9_:.]*)(\s*=\s*(\"[^\"]*\"|'[^']*'|[^\s\"'>/]+))?")


class Balance(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.errors = [], []

    def handle_starttag(self, tag, attrs):
        if tag not in VOID:
            self.stack.append((tag, self.getpos()[0]))

    def handle_startendtag(self, tag, attrs):
        if tag not in VOID:
            self.errors.append("<%s/> is not an empty element (line %d)" % (tag, self.getpos()[0]))

    def handle_endtag(self, tag):
        if tag in VOID:
            self.errors.append("end tag of the empty element %s (line %d)" % (tag, self.getpos()[0]))
        elif not self.stack or self.stack[-1][0] != tag:
            open_tag = self.stack[-1][0] if self.stack else "nothing"
            self.errors.append("</%s> closes %s (line %d)" % (tag, open_tag, self.getpos()[0]))
        else:
            self.stack.pop()


def check_balance(text):
    p = Balance()
    p.feed(text)
    p.close()
    errors = p.errors
    if p.stack:
        errors.append("unclosed " + ", ".join("%s (line %d)" % s for s in p.stack))
    return errors


def check_xhtml_syntax(text):
    errors = []
    for m in TAG.finditer(text):
        name, rest = m.group(1).lower(), m.group(2)
        body = rest[:-1] if rest.endswith("/") else rest
        if name in VOID and not rest.endswith("/"):
            errors.append("<%s> is not closed with />" % name)
        pos = 0
        while pos < len(body):
            a = ATTR.match(body, pos)
            if not a or a.end() == pos:
                if body[pos:].strip():
                    errors.append("<%s>: cannot read attributes %r" % (name, body[pos:pos + 30]))
                break
            if not a.group(2):
                errors.append("<%s>: attribute %s has no value" % (name, a.group(1)))
            elif a.group(3)[0] not in "\"'":
                errors.append("<%s>: attribute %s is not quoted" % (name, a.group(1)))
            pos = a.end()
    return errors


def is_document(text):
    head = text.lstrip()[:200].lower()
    return head.startswith("<?xml") or head.startswith("<!doctype") or head.startswith("<html")


def check_fragment(text):
    if html5lib is None:
        return []
    try:
        html5lib.HTMLParser(strict=True).parseFragment(text)
    except Exception as e:  # noqa: BLE001 - any parse error is the finding
        return ["html5lib: %s" % e]
    return []


XML_ENTITIES = {"amp", "lt", "gt", "quot", "apos"}


def with_numeric_references(text):
    """The XHTML DTD defines the HTML entity names; without loading it they become numeric."""
    def repl(m):
        name = m.group(1)
        if name in XML_ENTITIES or name not in html.entities.name2codepoint:
            return m.group(0)
        return "&#%d;" % html.entities.name2codepoint[name]
    return re.sub(r"&([A-Za-z][A-Za-z0-9]*);", repl, text)


def check_xmllint(path, xhtml, text):
    tool = shutil.which("xmllint")
    if not tool:
        return []
    if xhtml:
        with tempfile.NamedTemporaryFile("w", suffix=".xhtml", encoding="utf-8", delete=False) as f:
            f.write(with_numeric_references(text))
        args = [tool, "--noout", "--nonet", f.name]
    else:
        args = [tool, "--noout", "--nonet", "--html", path]
    r = subprocess.run(args, capture_output=True, text=True)
    if xhtml:
        os.unlink(args[-1])
    out = (r.stdout + r.stderr).strip()
    return ["xmllint: " + line for line in out.splitlines()] if r.returncode != 0 or out else []


def check_file(path):
    with open(path, encoding="utf-8", errors="strict") as f:
        text = f.read()
    xhtml = "xhtml" in os.path.basename(path).lower()
    errors = check_balance(text)
    if xhtml:
        errors += check_xhtml_syntax(text)
    if is_document(text):
        errors += check_xmllint(path, xhtml, text)
    else:
        errors += check_fragment(text)
    return errors


def main(paths):
    if html5lib is None:
        print("html5lib is not installed (Debian package python3-html5lib): fragments not parsed by it")
    if not shutil.which("xmllint"):
        print("xmllint is not installed (Debian package libxml2-utils): documents not validated by it")
    failures = 0
    for path in paths:
        for e in check_file(path):
            print("%s: %s" % (path, e))
            failures += 1
    print("%d files checked, %d findings" % (len(paths), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
