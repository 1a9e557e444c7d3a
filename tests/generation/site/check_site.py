#!/usr/bin/env python3
"""Checks a generated HTML site folder: every local href and src resolves to a file of the site,
nothing is loaded from outside, and each page has its landmarks (lang, skip link to main, the
search form with input "q", breadcrumbs on topic pages, alternative texts on pictures).

usage: check_site.py <site folder> [--own-page NAME ...]
Prints one line per fault and exits 1 when there is any."""
import os
import sys
from html.parser import HTMLParser
from urllib.parse import unquote, urlsplit

OWN_PAGES = {"vlx.toc.html", "vlx.index.html", "vlx.search.html"}


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []        # (tag, attribute, value, loads): loads means fetched, not followed
        self.html_lang = None
        self.ids = set()
        self.skip_target = None
        self.main_id = None
        self.search_forms = 0
        self.search_inputs = 0
        self.in_search_form = False
        self.breadcrumbs = 0
        self.images_without_alt = []
        self.first_link = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "html":
            self.html_lang = a.get("lang")
        if tag == "a" and "href" in a:
            if self.first_link is None:
                self.first_link = a["href"]
            self.links.append((tag, "href", a["href"], False))
        if tag == "link" and "href" in a:
            self.links.append((tag, "href", a["href"], "stylesheet" in (a.get("rel") or "")))
        if tag in ("img", "script", "iframe", "source", "video", "audio", "embed") and "src" in a:
            self.links.append((tag, "src", a["src"], True))
        if tag == "img" and "alt" not in a:
            self.images_without_alt.append(a.get("src", "?"))
        if tag == "main":
            self.main_id = a.get("id")
        if tag == "form" and a.get("role") == "search":
            self.search_forms += 1
            self.in_search_form = True
        if tag == "input" and self.in_search_form and a.get("name") == "q":
            self.search_inputs += 1
        if tag == "nav" and a.get("aria-label") == "Breadcrumb":
            self.breadcrumbs += 1

    def handle_endtag(self, tag):
        if tag == "form":
            self.in_search_form = False


def is_outside(value):
    parts = urlsplit(value)
    return bool(parts.scheme) or value.startswith("//")


def check(site):
    faults = []
    pages = sorted(f for f in os.listdir(site) if f.endswith(".html"))
    if not pages:
        return ["no HTML page in " + site]
    for name in pages:
        path = os.path.join(site, name)
        page = Page()
        with open(path, encoding="utf-8") as f:
            page.feed(f.read())
        where = name + ": "
        if not page.html_lang:
            faults.append(where + "no lang on <html>")
        if page.first_link != "#vlx-main" or page.main_id != "vlx-main":
            faults.append(where + "the first link does not skip to <main id=\"vlx-main\">")
        if page.search_forms != 1 or page.search_inputs != 1:
            faults.append(where + "no <form role=\"search\"> with an input named q")
        if name not in OWN_PAGES and page.breadcrumbs != 1:
            faults.append(where + "no breadcrumb navigation")
        for src in page.images_without_alt:
            faults.append(where + "picture without alt: " + src)
        for tag, attribute, value, loads in page.links:
            if value.startswith("#"):
                if value != "#" and value[1:] not in page.ids:
                    faults.append(where + "%s %s=%s names no element" % (tag, attribute, value))
                continue
            if is_outside(value):
                if loads:
                    faults.append(where + "loads from outside: %s %s=%s" % (tag, attribute, value))
                continue
            target = unquote(urlsplit(value).path)
            if not target:
                continue
            full = os.path.normpath(os.path.join(site, target))
            if not full.startswith(os.path.normpath(site) + os.sep):
                faults.append(where + "%s %s=%s leaves the site" % (tag, attribute, value))
            elif not os.path.isfile(full):
                faults.append(where + "%s %s=%s does not resolve" % (tag, attribute, value))
    return faults


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
