#!/usr/bin/env python3
"""Builds the bundled sample guide with the given vlx6 and checks the site as a reader meets it:
every page's local links, pictures, style sheets and scripts name files that exist, pictures and
pages are not empty, and each topic of the guide has its page."""
import html.parser
import os
import subprocess
import sys
import tempfile
import urllib.parse

EXPECTED_PAGES = ["index.html", "welcome.html", "getting-started.html", "installing.html",
                  "first-project.html", "writing-topics.html", "links.html", "pictures.html",
                  "building-output.html", "html-site.html", "build-command.html", "reference.html",
                  "command-line-options.html", "questions.html"]


class Refs(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.refs = []  # (attribute, value)

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if value is None:
                continue
            if (tag, name) in (("a", "href"), ("link", "href"), ("img", "src"), ("script", "src"),
                               ("iframe", "src")):
                self.refs.append((tag, value))


def local_target(site, page, value):
    parts = urllib.parse.urlsplit(value)
    if parts.scheme or parts.netloc or not parts.path:
        return None  # web address, mail, script or an anchor in the same page
    return os.path.normpath(os.path.join(os.path.dirname(page), urllib.parse.unquote(parts.path)))


def main():
    root, vlx6 = sys.argv[1], sys.argv[2]
    faults = []
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run(["bash", os.path.join(root, ".ci/sample-site"), vlx6, work],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            print("sample-site failed with exit code", run.returncode)
            return 1
        site = os.path.join(work, "site")
        for name in EXPECTED_PAGES:
            if not os.path.isfile(os.path.join(site, name)):
                faults.append("missing page " + name)
        pictures = 0
        for name in sorted(os.listdir(site)):
            if not name.endswith(".html"):
                continue
            page = os.path.join(site, name)
            with open(page, encoding="utf-8") as f:
                text = f.read()
            if not text.strip():
                faults.append("empty page " + name)
            parser = Refs()
            parser.feed(text)
            for tag, value in parser.refs:
                target = local_target(site, page, value)
                if target is None:
                    continue
                if not target.startswith(site + os.sep):
                    faults.append(f"{name}: {value} points outside the site")
                elif not os.path.isfile(target):
                    faults.append(f"{name}: {value} names no file")
                elif os.path.getsize(target) == 0:
                    faults.append(f"{name}: {value} is an empty file")
                elif tag == "img":
                    pictures += 1
        if pictures == 0:
            faults.append("no page shows a picture")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
