#!/usr/bin/env python3
"""Builds the realistic fixture (fixture.py) with the real vlx6 and checks every output kind with
its own tool, as a user who ships it would: epubcheck, extract_chmLib, the .qch's tables, qpdf,
pdffonts, pdftotext, LibreOffice, python-docx, a C compiler, and a walk over every local link.

    check_outputs.py VLX6 [--group outputs|console|progress] [--check NAME]... [--keep DIR]
                     [--topics N] [--screenshots DIR]

Each check has a name (group.what). A check named in known_failures.txt is expected to fail: it
is reported as XFAIL, and the run fails when it passes (XPASS), so whoever mends it removes its
line. A check whose tool is missing is skipped. The exit code is 1 on any FAIL or XPASS."""
import collections
import html
import html.parser
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.parse
import xml.etree.ElementTree as ET
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
KNOWN_FAILURES = os.path.join(HERE, "known_failures.txt")
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
MONOSPACE = ("courier", "mono", "consolas", "lucida console", "menlo", "monaco")


class Fail(Exception):
    pass


class Skip(Exception):
    pass


CHECKS = []  # (group, name, function)


def check(name):
    def register(function):
        CHECKS.append((name.split(".")[0] if name.split(".")[0] in ("console", "progress") else "outputs", name,
                       function))
        return function
    return register


def need(program):
    path = shutil.which(program)
    if not path:
        raise Skip(program + " is not installed")
    return path


def run(argv, timeout=300, **kwargs):
    return subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout, **kwargs)


BIDI_CONTROLS = dict.fromkeys(map(ord, "\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069"))


def norm(text):
    """Whitespace runs (no-break spaces included) as one space, without the invisible direction marks
    and embeddings pdftotext wraps right-to-left lines in."""
    return " ".join(text.replace("\u00a0", " ").translate(BIDI_CONTROLS).split())


def short(items, count=3):
    items = list(items)
    text = "; ".join(items[:count])
    return text + (f" (and {len(items) - count} more)" if len(items) > count else "")


# --- a small HTML tree ---------------------------------------------------------------------------

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"}


class Node:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent, self.children = tag, dict(attrs), parent, []

    def text(self):
        out = []
        for c in self.children:
            if isinstance(c, str):
                out.append(c)
            elif c.tag == "br":
                out.append("\n")
            else:
                out.append(c.text())
        return "".join(out)

    def walk(self):
        yield self
        for c in self.children:
            if isinstance(c, Node):
                yield from c.walk()

    def ancestors(self):
        n = self
        while n is not None:
            yield n
            n = n.parent


class TreeBuilder(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Node("#root", {}, None)
        self.cur = self.root

    def handle_starttag(self, tag, attrs):
        node = Node(tag, [(k, v or "") for k, v in attrs], self.cur)
        self.cur.children.append(node)
        if tag not in VOID:
            self.cur = node

    def handle_startendtag(self, tag, attrs):
        self.cur.children.append(Node(tag, [(k, v or "") for k, v in attrs], self.cur))

    def handle_endtag(self, tag):
        n = self.cur
        while n is not None and n.tag != tag:
            n = n.parent
        if n is not None and n.parent is not None:
            self.cur = n.parent

    def handle_data(self, data):
        self.cur.children.append(data)


def parse_html(path):
    with open(path, "rb") as f:
        data = f.read()
    builder = TreeBuilder()
    builder.feed(data.decode("utf-8", errors="replace"))
    return builder.root


def pages_in(folder, extensions=(".html", ".htm", ".xhtml")):
    for base, _, files in os.walk(folder):
        for name in sorted(files):
            if name.lower().endswith(extensions):
                yield os.path.join(base, name)


REF_ATTRS = {("a", "href"), ("link", "href"), ("img", "src"), ("script", "src"), ("iframe", "src"),
             ("image", "href"), ("image", "xlink:href")}


def local_refs(root):
    for node in root.walk():
        for attr in ("href", "src", "xlink:href"):
            value = node.attrs.get(attr)
            if value is None or (node.tag, attr) not in REF_ATTRS:
                continue
            parts = urllib.parse.urlsplit(value)
            if parts.scheme or parts.netloc or not parts.path:
                continue
            yield node.tag, value, urllib.parse.unquote(parts.path)


def broken_links(folder, extensions=(".html", ".htm", ".xhtml")):
    faults = []
    for page in pages_in(folder, extensions):
        for tag, value, path in local_refs(parse_html(page)):
            target = os.path.normpath(os.path.join(os.path.dirname(page), path))
            rel = os.path.relpath(page, folder)
            if not (target + os.sep).startswith(os.path.abspath(folder) + os.sep):
                faults.append(f"{rel}: {value} points outside")
            elif not os.path.isfile(target):
                faults.append(f"{rel}: {tag} {value} names no file")
            elif os.path.getsize(target) == 0:
                faults.append(f"{rel}: {value} is empty")
    return faults


def page_with_text(folder, text, extensions=(".html", ".htm", ".xhtml")):
    """The page and node (innermost element) whose text holds text (whitespace normalised)."""
    want = norm(text)
    for page in pages_in(folder, extensions):
        root = parse_html(page)
        found = None
        for node in root.walk():
            if node.tag in ("#root", "html", "body", "title", "head", "script"):
                continue
            if want in norm(node.text()):
                found = node  # walk is pre-order: the last hit is the innermost
        if found is not None:
            return page, root, found
    return None, None, None


def css_of_page(page, root):
    css = []
    for node in root.walk():
        if node.tag == "style":
            css.append(node.text())
        if node.tag == "link" and "stylesheet" in node.attrs.get("rel", ""):
            path = os.path.join(os.path.dirname(page), urllib.parse.unquote(node.attrs.get("href", "")))
            if os.path.isfile(path):
                with open(path, encoding="utf-8", errors="replace") as f:
                    css.append(f.read())
    return "\n".join(css)


def has_property(node, css, pattern):
    """The node's inline style or a rule of one of its classes (or its tag) matches pattern."""
    if re.search(pattern, node.attrs.get("style", ""), re.I):
        return True
    selectors = ["\\." + re.escape(c) for c in node.attrs.get("class", "").split()]
    for selector in selectors:
        for m in re.finditer(r"(?:^|[\s,}])" + selector + r"(?![\w-])[^{]*\{([^}]*)\}", css):
            if re.search(pattern, m.group(1), re.I):
                return True
    return False


def rtl_fault(folder, extensions=(".html", ".htm", ".xhtml")):
    page, root, node = page_with_text(folder, fixture.SAMPLES["ar"], extensions)
    if page is None:
        return "no page holds the Arabic sample sentence"
    css = css_of_page(page, root)
    for n in node.ancestors():
        if n.attrs.get("dir", "").lower() == "rtl" or has_property(n, css, r"direction\s*:\s*rtl"):
            return None
    return (f"{os.path.basename(page)}: the Arabic paragraph <{node.tag} {node.attrs}> and its parents carry "
            f"no dir=\"rtl\" nor direction: rtl")


def rtl_caption_fault(folder, extensions=(".html", ".htm", ".xhtml")):
    """The Arabic topic's page heading and its list of sub-topics read right to left, as its body
    does; the German page's heading does not."""
    faults = []
    for key, rtl in ((fixture.RTL_TOPIC, True), ("de", False)):
        caption = next(c for k, _, c, _ in fixture.topics() if k == key)
        page = next((p for p in pages_in(folder, extensions)
                     if os.path.splitext(os.path.basename(p))[0] == key), None)
        if page is None:
            faults.append(f"no page {key}")
            continue
        root = parse_html(page)
        css = css_of_page(page, root)
        nodes = [("heading", next((n for n in root.walk() if n.tag == "h1" and norm(n.text()) == norm(caption)), None))]
        if rtl:
            nodes.append(("section list", next((n for n in root.walk() if n.tag == "ul" and any(
                a.tag == "a" and norm(a.text()) == "النسخ الاحتياطي" for a in n.walk())), None)))
        for what, node in nodes:
            if node is None:
                faults.append(f"{os.path.basename(page)}: no {what}")
                continue
            own = None
            for n in node.ancestors():
                if n.attrs.get("dir"):
                    own = n.attrs["dir"].lower()
                    break
                if has_property(n, css, r"direction\s*:\s*rtl"):
                    own = "rtl"
                    break
            if (own == "rtl") != rtl:
                faults.append(f"{os.path.basename(page)}: the {what} reads " + ("right to left" if own == "rtl" else
                                                                                "left to right"))
    return "; ".join(faults) or None


def code_fault(folder, extensions=(".html", ".htm", ".xhtml")):
    page, root, node = page_with_text(folder, fixture.CODE_LINES[1], extensions)
    if page is None:
        return "no page holds the code sample"
    css = css_of_page(page, root)
    for n in node.ancestors():
        if n.tag in ("pre", "code") or has_property(n, css, r"white-space\s*:\s*pre"):
            text = n.text().replace("\u00a0", " ")
            if "\n".join(fixture.CODE_LINES) not in text.replace("\r\n", "\n"):
                return f"{os.path.basename(page)}: the <{n.tag}> does not keep the code's lines and spaces"
            return None
    return (f"{os.path.basename(page)}: the code sample is a <{node.tag}> inside "
            f"<{node.parent.tag if node.parent else ''}>, neither <pre> nor white-space: pre")


def web_link_fault(folder, extensions=(".html", ".htm", ".xhtml")):
    """Every link reading "downloads page" leads to the web-address topic's address."""
    found, wrong = 0, []
    for page in pages_in(folder, extensions):
        for node in parse_html(page).walk():
            if node.tag == "a" and norm(node.text()) == "downloads page":
                found += 1
                if node.attrs.get("href") != fixture.WEB_ADDRESS:
                    wrong.append(f"{os.path.relpath(page, folder)}: href=\"{node.attrs.get('href')}\"")
    if found < len(fixture.WEB_LINKING_TOPICS):
        return f"{found} body links to the web-address topic found, {len(fixture.WEB_LINKING_TOPICS)} expected"
    if wrong:
        return "links to the web-address topic do not lead to " + fixture.WEB_ADDRESS + ": " + short(wrong)
    return None


# --- the run -------------------------------------------------------------------------------------

class Context:
    def __init__(self, vlx6, work):
        self.vlx6, self.work = vlx6, work
        self.out = os.path.join(work, "out")
        self.cache = {}

    def env(self):
        return fixture.environment(os.path.join(self.work, "home"))

    def path(self, build):
        for name, _, output, _, _ in fixture.BUILDS:
            if name == build:
                return os.path.join(self.out, output)
        raise KeyError(build)

    def output(self, build):
        self.build()
        path = self.path(build)
        if not os.path.isfile(path):
            raise Fail(f"{path} was not written")
        return path

    def once(self, key, make):
        if key not in self.cache:
            try:
                self.cache[key] = (True, make())
            except (Fail, Skip) as e:
                self.cache[key] = (False, e)
        ok, value = self.cache[key]
        if not ok:
            raise value
        return value

    def vlx6_run(self, args, timeout=900, project=None):
        argv = [self.vlx6, project or os.path.join(self.work, "p.vlx"), "--silent", "build"] + args
        return run(argv, timeout=timeout, cwd=self.work, env=self.env(), text=True)

    def build(self):
        def make():
            started = time.time()
            r = self.vlx6_run([])
            self.build_seconds = time.time() - started
            with open(os.path.join(self.work, "build.log"), "w", encoding="utf-8") as f:
                f.write(r.stdout + r.stderr)
            return r
        return self.once("build", make)

    def unzip(self, build):
        def make():
            folder = os.path.join(self.work, "unzipped", build.replace(" ", "-"))
            with zipfile.ZipFile(self.output(build)) as z:
                z.extractall(folder)
            return folder
        return self.once("unzip " + build, make)

    def chm(self):
        def make():
            tool = need("extract_chmLib")
            folder = os.path.join(self.work, "chm")
            r = run([tool, self.output("Build chm documentation"), folder], text=True)
            if r.returncode != 0 or not os.path.isdir(folder):
                raise Fail("extract_chmLib failed: " + (r.stderr or r.stdout)[-300:])
            return folder
        return self.once("chm", make)

    def soffice_text(self, build):
        def make():
            tool = need("soffice")
            folder = os.path.join(self.work, "soffice", build.replace(" ", "-"))
            profile = os.path.join(self.work, "soffice-profile")
            source = self.output(build)
            r = run([tool, "-env:UserInstallation=file://" + profile, "--headless", "--convert-to",
                     "txt:Text (encoded):UTF8", "--outdir", folder, source], timeout=240, text=True,
                    env=self.env())
            target = os.path.join(folder, os.path.splitext(os.path.basename(source))[0] + ".txt")
            if r.returncode != 0 or not os.path.isfile(target) or os.path.getsize(target) == 0:
                raise Fail(f"LibreOffice could not open {os.path.basename(source)}: {(r.stderr or r.stdout)[-300:]}")
            with open(target, encoding="utf-8", errors="replace") as f:
                return f.read()
        return self.once("soffice " + build, make)

    def soffice_pdf(self, build):
        """The output as LibreOffice lays it out, in PDF."""
        def make():
            tool = need("soffice")
            folder = os.path.join(self.work, "soffice-pdf", build.replace(" ", "-"))
            source = self.output(build)
            r = run([tool, "-env:UserInstallation=file://" + os.path.join(self.work, "soffice-profile"), "--headless",
                     "--convert-to", "pdf", "--outdir", folder, source], timeout=240, text=True, env=self.env())
            target = os.path.join(folder, os.path.splitext(os.path.basename(source))[0] + ".pdf")
            if r.returncode != 0 or not os.path.isfile(target):
                raise Fail(f"LibreOffice could not lay out {os.path.basename(source)}: {(r.stderr or r.stdout)[-300:]}")
            return target
        return self.once("soffice pdf " + build, make)

    def pdf_text(self):
        def make():
            r = run([need("pdftotext"), "-enc", "UTF-8", self.output("Build pdf documentation"), "-"], text=True)
            return r
        return self.once("pdftotext", make)

    def pdffonts(self):
        return self.once("pdffonts", lambda: run([need("pdffonts"), self.output("Build pdf documentation")],
                                                 text=True))

    def qch(self):
        def make():
            path = os.path.join(os.path.dirname(self.output("Build qthelp documentation")), "manual.qch")
            if not os.path.isfile(path):
                raise Fail("manual.qch was not written")
            db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
            names = {}
            for name, data in db.execute("SELECT n.Name, d.Data FROM FileNameTable n JOIN FileDataTable d "
                                         "ON n.FileId = d.Id"):
                names[name] = data
            db.close()
            return names
        return self.once("qch", make)


# --- the build ---------------------------------------------------------------------------------

@check("build.all")
def check_build_all(ctx):
    r = ctx.build()
    done = re.findall(r"Generation successful: (.*)", r.stdout)
    errors = [line for line in r.stdout.splitlines() if line.startswith("[X]")]
    faults = []
    if r.returncode != 0:
        faults.append(f"exit code {r.returncode}")
    if errors:
        faults.append("errors: " + short(errors))
    for name, _, _, _, _ in fixture.BUILDS:
        if ctx.path(name) not in [d.strip() for d in done]:
            faults.append(f"no \"Generation successful\" for {name}")
    if faults:
        raise Fail(short(faults, 5))


# --- the HTML site -----------------------------------------------------------------------------

def site(ctx):
    return os.path.dirname(ctx.output("Build html documentation"))


@check("html.links")
def check_html_links(ctx):
    faults = broken_links(site(ctx))
    if faults:
        raise Fail(short(faults))
    expected = [t[0] + ".html" for t in fixture.generated_topics() if t[0] != fixture.WEB_TOPIC]
    missing = [p for p in expected if not os.path.isfile(os.path.join(site(ctx), p))]
    if missing:
        raise Fail("no page for " + short(missing))


@check("html.pictures")
def check_html_pictures(ctx):
    shown = set()
    for page in pages_in(site(ctx)):
        for tag, _, path in local_refs(parse_html(page)):
            if tag == "img":
                shown.add(os.path.basename(path))
    # A picture the HTML import takes into the library beside one of the same name gets a number.
    missing = [n + ".png" for n in fixture.LIBRARY_PICTURES if not any(re.fullmatch(n + r"\d*\.png", s) for s in shown)]
    if missing:
        raise Fail("pictures shown by no page: " + short(missing) + f" (shown: {short(sorted(shown))})")


@check("html.web_link")
def check_html_web_link(ctx):
    fault = web_link_fault(site(ctx))
    if fault:
        raise Fail(fault)


@check("html.rtl")
def check_html_rtl(ctx):
    fault = rtl_fault(site(ctx))
    if fault:
        raise Fail(fault)


@check("html.rtl_caption")
def check_html_rtl_caption(ctx):
    fault = rtl_caption_fault(site(ctx))
    if fault:
        raise Fail(fault)


@check("html.code")
def check_html_code(ctx):
    fault = code_fault(site(ctx))
    if fault:
        raise Fail(fault)


@check("html.search_cjk")
def check_html_search_cjk(ctx):
    with open(os.path.join(site(ctx), "vlx.search.js"), encoding="utf-8") as f:
        text = f.read()
    missing = [w for w in ("备份", "概述") if f"'{w}'" not in text]
    if missing:
        raise Fail("the search index has no word " + ", ".join(missing))


@check("html.search_case")
def check_html_search_case(ctx):
    """The site's search finds a word whatever the case of its letters, accented and Cyrillic
    capitals too, as a reader types it."""
    chromium = shutil.which("chromium-headless-shell") or shutil.which("chromium")
    if not chromium:
        raise Skip("no headless Chromium")
    faults = []
    for query, page in (("überblick", "de.html"), ("ÜBERBLICK", "de.html"), ("обзор", "ru.html"),
                        ("ОБЗОР", "ru.html"), ("harbour", "welcome.html")):
        url = "file://" + os.path.join(site(ctx), "vlx.search.html") + "?q=" + urllib.parse.quote(query)
        r = run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" +
                 os.path.join(ctx.work, "chromium"), "--virtual-time-budget=5000", "--dump-dom", url],
                timeout=120, text=True)
        results = re.search(r'id="vlx-search-results".*', r.stdout, re.S)
        if not results or f'href="{page}"' not in results.group(0):
            faults.append(f"\"{query}\" does not find {page}")
    if faults:
        raise Fail(short(faults))


# --- ePub --------------------------------------------------------------------------------------

@check("epub.epubcheck")
def check_epub_epubcheck(ctx):
    epubcheck = need("epubcheck")
    with open(epubcheck, "rb") as f:
        argv = [need("java"), "-jar", epubcheck] if f.read(2) == b"PK" else [epubcheck]
    r = run(argv + [ctx.output("Build epub documentation")], timeout=300, text=True, env=ctx.env())
    out = r.stdout + r.stderr
    m = re.search(r"Messages:\s*(\d+) fatals? / (\d+) errors?", out)
    errors = [line for line in out.splitlines() if line.startswith(("ERROR", "FATAL"))]
    if r.returncode != 0 or (m and (int(m.group(1)) or int(m.group(2)))) or errors:
        # One line per kind: the message id and its text without the file and the list of allowed names.
        kinds = {}
        for line in errors:
            k = re.match(r"(\w+\([\w-]+\)):\s*(?:[^:]*\(\d+,\d+\):|[^:]*:)?\s*(.*?)(?:; expected .*)?$", line)
            key = f"{k.group(1)} {k.group(2)}" if k else line[:100]
            kinds[key] = kinds.get(key, 0) + 1
        raise Fail((m.group(0) if m else f"exit {r.returncode}") + ": " +
                   short((f"{n}x {k}" for k, n in sorted(kinds.items(), key=lambda kv: -kv[1])), 4))


@check("epub.links")
def check_epub_links(ctx):
    faults = broken_links(ctx.unzip("Build epub documentation"))
    if faults:
        raise Fail(short(faults))


@check("epub.web_link")
def check_epub_web_link(ctx):
    fault = web_link_fault(ctx.unzip("Build epub documentation"))
    if fault:
        raise Fail(fault)


@check("epub.rtl")
def check_epub_rtl(ctx):
    fault = rtl_fault(ctx.unzip("Build epub documentation"))
    if fault:
        raise Fail(fault)


@check("epub.rtl_caption")
def check_epub_rtl_caption(ctx):
    fault = rtl_caption_fault(ctx.unzip("Build epub documentation"))
    if fault:
        raise Fail(fault)


@check("epub.code")
def check_epub_code(ctx):
    fault = code_fault(ctx.unzip("Build epub documentation"))
    if fault:
        raise Fail(fault)


# --- CHM ---------------------------------------------------------------------------------------

def chm_names(folder, ext):
    files = [p for p in pages_in(folder, (ext,))]
    if not files:
        raise Fail(f"the CHM holds no {ext} file")
    values = []
    for path in files:
        with open(path, "rb") as f:
            # The project's language is English: the file is in code page 1252.
            text = f.read().decode("cp1252", errors="replace")
        values += [html.unescape(v) for v in
                   re.findall(r'<param\s+name="Name"\s+value="([^"]*)"', text, re.I)]
    return values


@check("chm.captions")
def check_chm_captions(ctx):
    folder = ctx.chm()
    faults = []
    contents = set(chm_names(folder, ".hhc"))
    missing = [c for _, c, _ in fixture.generated_topics() if c not in contents]
    if missing:
        garbled = [v for v in contents if "?" in v]
        faults.append(f"{len(missing)} captions missing from the .hhc, e.g. {short(missing, 2)}; it holds "
                      f"{short(garbled, 2)}")
    index = set(chm_names(folder, ".hhk"))
    missing = [k for k, _ in fixture.KEYWORDS if k not in index]
    if missing:
        garbled = [v for v in index if "?" in v]
        faults.append(f"{len(missing)} keywords missing from the .hhk, e.g. {short(missing, 2)}; it holds "
                      f"{short(garbled, 2)}")
    if faults:
        raise Fail(" / ".join(faults))


@check("chm.links")
def check_chm_links(ctx):
    faults = broken_links(ctx.chm())
    if faults:
        raise Fail(short(faults))


@check("chm.web_link")
def check_chm_web_link(ctx):
    fault = web_link_fault(ctx.chm())
    if fault:
        raise Fail(fault)


@check("chm.rtl")
def check_chm_rtl(ctx):
    fault = rtl_fault(ctx.chm())
    if fault:
        raise Fail(fault)


@check("chm.rtl_caption")
def check_chm_rtl_caption(ctx):
    fault = rtl_caption_fault(ctx.chm())
    if fault:
        raise Fail(fault)


@check("chm.code")
def check_chm_code(ctx):
    fault = code_fault(ctx.chm())
    if fault:
        raise Fail(fault)


# --- Qt help -----------------------------------------------------------------------------------

def qch_pages(ctx):
    files = ctx.qch()
    for name, data in files.items():
        if name.endswith(".html"):
            try:
                text = zlib.decompress(bytes(data)[4:]).decode("utf-8", errors="replace")
            except zlib.error:
                text = bytes(data).decode("utf-8", errors="replace")
            builder = TreeBuilder()
            builder.feed(text)
            yield name, builder.root


def qch_missing(ctx, tags):
    files = ctx.qch()
    missing, seen = [], 0
    for name, root in qch_pages(ctx):
        for tag, value, path in local_refs(root):
            if tag not in tags:
                continue
            seen += 1
            target = os.path.normpath(os.path.join(os.path.dirname(name), path))
            if target not in files:
                missing.append(f"{name}: {value}")
    return missing, seen


@check("qthelp.pictures")
def check_qthelp_pictures(ctx):
    missing, seen = qch_missing(ctx, {"img"})
    if not seen:
        raise Fail("no page of the .qch shows a picture")
    if missing:
        raise Fail(f"{len(missing)} of {seen} pictures the pages show are not in the .qch: {short(missing)}")


@check("qthelp.links")
def check_qthelp_links(ctx):
    missing, _ = qch_missing(ctx, {"a", "link", "script"})
    if missing:
        raise Fail(f"{len(missing)} links lead to files not in the .qch: {short(missing)}")


# --- PDF ---------------------------------------------------------------------------------------

@check("pdf.qpdf")
def check_pdf_qpdf(ctx):
    r = run([need("qpdf"), "--check", ctx.output("Build pdf documentation")], text=True)
    out = r.stdout + r.stderr
    if r.returncode != 0 or "No syntax or stream encoding errors found" not in out or "WARNING" in out:
        raise Fail(f"qpdf --check exit {r.returncode}: " + short([l for l in out.splitlines() if l.strip()][-4:]))


def pdffonts_rows(r):
    lines = r.stdout.splitlines()
    if len(lines) < 2 or not lines[1].startswith("---"):
        raise Fail("pdffonts gave no table: " + (r.stdout + r.stderr)[-200:])
    widths = [len(d) for d in lines[1].split(" ")]
    rows = []
    for line in lines[2:]:
        cells, pos = [], 0
        for w in widths:
            cells.append(line[pos:pos + w].strip())
            pos += w + 1
        rows.append(dict(zip(["name", "type", "encoding", "emb", "sub", "uni", "object", "id"], cells)))
    return rows


@check("pdf.fonts_embedded")
def check_pdf_fonts_embedded(ctx):
    rows = pdffonts_rows(ctx.pdffonts())
    bad = [f"{r['name']} ({r['type']})" for r in rows if r["encoding"] == "Identity-H" and r["emb"] != "yes"]
    if bad:
        unembedded = sum(1 for r in rows if r["emb"] != "yes")
        raise Fail(f"{len(bad)} Identity-H fonts not embedded ({unembedded} of {len(rows)} fonts unembedded): "
                   + short(bad))


def pdf_font_style(ctx, object_id):
    """(weight, italic angle, flags) of a font object's descriptor (through a composite font's
    descendant)."""
    pdf = ctx.output("Build pdf documentation")

    def show(number):
        return run([need("qpdf"), f"--show-object={number}", pdf], text=True).stdout

    text = show(object_id)
    m = re.search(r"/DescendantFonts \[ (\d+) 0 R", text)
    if m:
        text = show(m.group(1))
    m = re.search(r"/FontDescriptor (\d+) 0 R", text)
    descriptor = show(m.group(1)) if m else ""
    return tuple((re.search(key + r" (-?[\d.]+)", descriptor) or re.search("()", "")).group(1)
                 for key in ("/FontWeight", "/ItalicAngle", "/Flags"))


@check("pdf.font_objects")
def check_pdf_font_objects(ctx):
    """One font object per face, style and encoding: rows of one base name differ in their
    descriptor's weight, angle or flags (a synthetic bold of the same face is a style of its own)."""
    rows = pdffonts_rows(ctx.pdffonts())
    groups = {}
    for r in rows:
        key = (re.sub(r"^[A-Z]{6}\+", "", r["name"]), r["type"], r["encoding"])
        groups.setdefault(key, []).append(r)
    dups = []
    for key, members in groups.items():
        if len(members) < 2:
            continue
        styles = [pdf_font_style(ctx, m["object"]) for m in members]
        for style in set(styles):
            if styles.count(style) > 1:
                dups.append(f"{key[0]} {key[2]} weight {style[0] or '?'} x{styles.count(style)}")
    if dups:
        raise Fail(f"{len(rows)} font objects, several for one face and style: " + short(sorted(dups)))


@check("pdf.poppler_warnings")
def check_pdf_poppler_warnings(ctx):
    warnings = set()
    for r in (ctx.pdffonts(), ctx.pdf_text()):
        warnings |= {line.strip() for line in r.stderr.splitlines() if line.strip()}
    if warnings:
        raise Fail("poppler says: " + short(sorted(warnings)))


def pdf_sentence(lang):
    def test(ctx):
        r = ctx.pdf_text()
        if r.returncode != 0:
            raise Fail("pdftotext failed: " + r.stderr[-200:])
        if norm(fixture.SAMPLES[lang]) not in norm(r.stdout):
            words = fixture.SAMPLES[lang].split()
            near = [l for l in r.stdout.splitlines() if words[-1][:3] in l or words[0] in l]
            raise Fail(f"pdftotext does not give \"{fixture.SAMPLES[lang]}\"; nearest: {short(near, 2)}")
    return test


for _lang in fixture.SAMPLES:
    check("pdf.text_" + _lang)(pdf_sentence(_lang))


@check("pdf.web_link")
def check_pdf_web_link(ctx):
    folder = os.path.join(ctx.work, "qdf")
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, "manual.pdf")
    run([need("qpdf"), "--qdf", "--object-streams=disable", ctx.output("Build pdf documentation"), target])
    with open(target, "rb") as f:
        data = f.read()
    uris = set(re.findall(rb"/URI\s*\(([^)]*)\)", data))
    if fixture.WEB_ADDRESS.encode() not in uris:
        raise Fail(f"no link annotation leads to {fixture.WEB_ADDRESS}; " +
                   ("the URIs are " + short(sorted(u.decode("latin-1") for u in uris)) if uris
                    else "the PDF has no URI link"))


@check("pdf.code")
def check_pdf_code(ctx):
    """Every line of the code sample can be read in the PDF, the long one too."""
    r = run([need("pdftotext"), "-layout", "-enc", "UTF-8", ctx.output("Build pdf documentation"), "-"], text=True)
    text = [norm(l) for l in r.stdout.splitlines()]
    missing = [l for l in fixture.CODE_LINES if norm(l) not in text]
    if missing:
        cut = [t for t in text if t and norm(missing[0]).startswith(t[:20])]
        raise Fail(f"code lines not in the PDF's text: {short(missing, 1)}" + (f"; it reads \"{cut[0]}\"" if cut else ""))


def rtl_layout_fault(pdf):
    """In a laid-out document: the Arabic sample paragraph ends at the right margin, away from the
    left one, and the Arabic topic's caption is set larger than it."""
    r = run([need("pdftotext"), "-bbox-layout", "-enc", "UTF-8", pdf, "-"], text=True)
    lines = []
    for a, y0, b, y1, body in re.findall(r'<line xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">'
                                         r"(.*?)</line>", r.stdout, re.S):
        words = [html.unescape(w) for w in re.findall(r"<word[^>]*>(.*?)</word>", body)]
        lines.append((float(a), float(b), float(y1) - float(y0), words))
    if not lines:
        return "pdftotext -bbox-layout gives no lines"

    def has(words, word):
        # Words come in visual order, their letters too.
        return any(w.strip(":.") in (word, word[::-1]) for w in words)

    # The text's margins: the commonest line start, and as far from the page's right edge (the
    # templates' margins are alike on both sides; line ends vary with the contents' tab stops).
    left = collections.Counter(round(a) for a, _, _, _ in lines).most_common(1)[0][0]
    page = re.search(r'<page width="([\d.]+)"', r.stdout)
    right = round(float(page.group(1)) - left) if page else max(round(b) for _, b, _, _ in lines)
    marker = fixture.SAMPLES["ar"].split()[2]
    sample = [l for l in lines if has(l[3], marker)]
    if not sample:
        return f"no line holds the Arabic word {marker}"
    a, b, height, _ = sample[0]
    faults = []
    if abs(right - b) > 4 or a - left < 20:
        faults.append(f"the Arabic paragraph runs from x={a:.1f} to {b:.1f} within the text's {left} to {right}: "
                      "not aligned to the right")
    caption = [l for l in lines if has(l[3], "العربية")]
    if not caption or max(l[2] for l in caption) < 1.25 * height:
        faults.append("the Arabic topic's caption is no larger than its body text" +
                      (f" ({max(l[2] for l in caption):.1f} against {height:.1f} pt)" if caption else ""))
    # Its heading reads right to left as its body does (the table of contents' line is left as it is).
    headings = [l for l in caption if l[2] >= 1.25 * height]
    if headings and all(abs(right - b) > 4 or a - left < 20 for a, b, _, _ in headings):
        a, b, _, _ = headings[0]
        faults.append(f"the Arabic topic's heading runs from x={a:.1f} to {b:.1f} within the text's {left} to {right}: "
                      "not aligned to the right")
    return "; ".join(faults) or None


# The link of each language's overview page and the word before it in its paragraph.
LINK_SAMPLES = [("dazu", "Datensicherung"), ("Подробнее", "Резервное"), ("快速入门", "备份与恢复"),
                ("للمزيد", "النسخ")]


def link_size_fault(pdf):
    """In a laid-out document: each link is set in the size of the text it follows (word heights
    within 5 %)."""
    r = run([need("pdftotext"), "-bbox-layout", "-enc", "UTF-8", pdf, "-"], text=True)
    faults = []
    lines = re.findall(r"<line [^>]*>(.*?)</line>", r.stdout, re.S)
    for before, link in LINK_SAMPLES:
        found = None
        for body in lines:
            words = [(html.unescape(w), float(y1) - float(y0)) for y0, y1, w in
                     re.findall(r'<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">(.*?)</word>', body)]

            def height(word):
                return next((h for w, h in words if word in w or word[::-1] in w), None)
            if height(before) is not None and height(link) is not None:
                found = (height(before), height(link))
                break
        if found is None:
            faults.append(f"no line holds \"{before}\" and \"{link}\"")
        elif abs(found[1] - found[0]) > 0.05 * found[0]:
            faults.append(f"\"{link}\" is {found[1]:.1f} pt high after \"{before}\" at {found[0]:.1f} pt")
    return "; ".join(faults) or None


def link_size_check(build):
    def test(ctx):
        fault = link_size_fault(ctx.output(build) if build.startswith("Build pdf") else ctx.soffice_pdf(build))
        if fault:
            raise Fail(fault)
    return test


for _kind, _build in (("pdf", "Build pdf documentation"), ("docx", "Build word documentation"),
                      ("rtf", "Build rtf documentation")):
    check(_kind + ".link_size")(link_size_check(_build))


@check("html.link_size")
def check_html_link_size(ctx):
    """A link on a language page has the font size of the text before it (its class's size, else
    the body's)."""
    faults = []
    for key in ("de", "ru", "zh", fixture.RTL_TOPIC):
        page = os.path.join(site(ctx), key + ".html")
        root = parse_html(page)
        css = css_of_page(page, root)

        def size(node):
            for c in node.attrs.get("class", "").split():
                for m in re.finditer(r"(?:^|[\s,}])[\w]*\." + re.escape(c) + r"(?![\w-])[^{]*\{([^}]*)\}", css):
                    found = re.search(r"font-size\s*:\s*([^;]+)", m.group(1))
                    if found:
                        return found.group(1).strip()
            body = re.search(r"(?:^|[\s,}])body[\s,][^{]*\{([^}]*)\}", css)
            found = body and re.search(r"font-size\s*:\s*([^;]+)", body.group(1))
            return found.group(1).strip() if found else "?"
        link = next((n for n in root.walk() if n.tag == "a" and n.attrs.get("href", "") == key + "-backup.html"
                     and n.parent.tag == "p"), None)
        if link is None:
            faults.append(f"{key}.html: no link to {key}-backup.html in a paragraph")
            continue
        siblings = [c for c in link.parent.children if isinstance(c, Node)]
        before = siblings[siblings.index(link) - 1] if siblings.index(link) > 0 else link.parent
        if size(link) != size(before):
            faults.append(f"{key}.html: the link is {size(link)}, the text before it {size(before)}")
    if faults:
        raise Fail(short(faults))


@check("pdf.rtl")
def check_pdf_rtl(ctx):
    fault = rtl_layout_fault(ctx.output("Build pdf documentation"))
    if fault:
        raise Fail(fault)


# --- Word: DOCX and RTF ------------------------------------------------------------------------

def docx_paragraphs(ctx):
    def make():
        with zipfile.ZipFile(ctx.output("Build word documentation")) as z:
            root = ET.fromstring(z.read("word/document.xml"))
        result = []
        for p in root.iter(W + "p"):
            text = []
            for el in p.iter():
                if el.tag == W + "t" and el.text:
                    text.append(el.text)
                elif el.tag in (W + "br", W + "cr"):
                    text.append("\n")
                elif el.tag == W + "tab":
                    text.append("\t")
            result.append((p, "".join(text)))
        return result
    return ctx.once("docx paragraphs", make)


def docx_styles_xml(ctx):
    with zipfile.ZipFile(ctx.output("Build word documentation")) as z:
        return ET.fromstring(z.read("word/styles.xml")) if "word/styles.xml" in z.namelist() else None


DOCX_STYLES_SCRIPT = r"""
import sys, docx
d = docx.Document(sys.argv[1])
for s in d.styles:
    print(s.type, s.style_id, s.name, sep="\t")
"""


@check("docx.styles")
def check_docx_styles(ctx):
    path = ctx.output("Build word documentation")
    python = sys.executable
    if run([python, "-c", "import docx"]).returncode != 0:
        python = "/usr/bin/python3"
        if not os.path.exists(python) or run([python, "-c", "import docx"]).returncode != 0:
            raise Skip("python-docx is not installed")
    r = run([python, "-c", DOCX_STYLES_SCRIPT, path], text=True)
    if r.returncode != 0:
        raise Fail("python-docx cannot read the file: " + r.stderr.strip().splitlines()[-1])
    styles = [line.split("\t") for line in r.stdout.splitlines() if line]
    ids = {s[1] for s in styles}
    used = set()
    for p, _ in docx_paragraphs(ctx):
        for ps in p.iter(W + "pStyle"):
            used.add(ps.get(W + "val"))
    paragraph_styles = [s for s in styles if s[0].endswith("PARAGRAPH (1)") or "PARAGRAPH" in s[0]]
    if not paragraph_styles:
        raise Fail(f"python-docx finds {len(styles)} styles, no paragraph style")
    undefined = sorted(used - ids)
    if undefined:
        raise Fail("paragraphs name styles styles.xml does not define: " + short(undefined))


def docx_paragraph_with(ctx, text):
    for p, t in docx_paragraphs(ctx):
        if text in t:
            return p, t
    raise Fail(f"no paragraph holds \"{text[:40]}\"")


@check("docx.rtl")
def check_docx_rtl(ctx):
    p, _ = docx_paragraph_with(ctx, fixture.SAMPLES["ar"])
    ppr = p.find(W + "pPr")
    if ppr is not None and ppr.find(W + "bidi") is not None:
        return
    styles = docx_styles_xml(ctx)
    style = ppr.find(W + "pStyle").get(W + "val") if ppr is not None and ppr.find(W + "pStyle") is not None else None
    if styles is not None and style:
        for s in styles.iter(W + "style"):
            if s.get(W + "styleId") == style and s.find(f"{W}pPr/{W}bidi") is not None:
                return
    raise Fail("the Arabic paragraph has no w:bidi")


@check("docx.code")
def check_docx_code(ctx):
    paragraphs = docx_paragraphs(ctx)
    for i, (p, t) in enumerate(paragraphs):
        if fixture.CODE_LINES[0] in t:
            text = "\n".join(t for _, t in paragraphs[i:i + len(fixture.CODE_LINES)]).replace("\u00a0", " ")
            if "\n".join(fixture.CODE_LINES) not in text:
                raise Fail("the code sample's lines and spaces are not kept")
            fonts = {f.get(W + "ascii", "") for f in p.iter(W + "rFonts")}
            if not any(any(m in f.lower() for m in MONOSPACE) for f in fonts):
                raise Fail(f"the code sample is not in a monospaced font: {sorted(fonts)}")
            return
    raise Fail("no paragraph holds the code sample")


@check("docx.web_link")
def check_docx_web_link(ctx):
    with zipfile.ZipFile(ctx.output("Build word documentation")) as z:
        rels = z.read("word/_rels/document.xml.rels").decode("utf-8")
        doc = z.read("word/document.xml").decode("utf-8")
    targets = re.findall(r'Target="([^"]*)"', rels)
    if fixture.WEB_ADDRESS not in targets:
        stray = [t for t in targets if "downloads" in t] + re.findall(r'w:anchor="([^"]*downloads[^"]*)"', doc)
        raise Fail(f"no hyperlink leads to {fixture.WEB_ADDRESS}" + (f"; found {short(stray)}" if stray else ""))


def office_text(ctx, build):
    text = ctx.soffice_text(build)
    missing = [lang for lang, s in fixture.SAMPLES.items() if norm(s) not in norm(text)]
    if missing:
        raise Fail("LibreOffice opens it, but the text lacks the sample sentences of " + ", ".join(missing))
    code = "\n".join(fixture.CODE_LINES)
    if code not in text.replace("\u00a0", " ").replace("\r\n", "\n"):
        raise Fail("LibreOffice opens it, but the code sample's lines and spaces are not kept")


def list_end_fault(ctx, build):
    """After a topic that ends in a list, the next topic's caption and first heading stand alone: no
    list marker on them nor on a line of its own before them."""
    lines = [l.rstrip("\r") for l in ctx.soffice_text(build).split("\n")]
    marker = re.compile(r"^\s*(?:[\u2022\u00b7\u25cf\u25e6\u2013*-]|\d+[.)])(?:\s+|$)")
    captions = {k: c for k, c, _ in fixture.generated_topics()}
    faults = []
    for _, topic, heading_text in fixture.LIST_ENDS:
        for heading in (captions[topic], heading_text):
            hits = [i for i, l in enumerate(lines) if marker.sub("", l).strip() == heading]
            if not hits:
                faults.append(f"no line reads \"{heading}\"")
                continue
            i = hits[-1]  # the contents come first
            before = next((l for l in reversed(lines[:i]) if l.strip()), "")
            if marker.match(lines[i]):
                faults.append(f"the heading after a list reads \"{lines[i].strip()}\"")
            elif marker.match(before) and not marker.sub("", before).strip():
                faults.append(f"a lone list marker \"{before.strip()}\" stands before \"{heading}\"")
    return "; ".join(faults) or None


@check("docx.text")
def check_docx_text(ctx):
    office_text(ctx, "Build word documentation")


@check("docx.list_end")
def check_docx_list_end(ctx):
    fault = list_end_fault(ctx, "Build word documentation")
    if fault:
        raise Fail(fault)


def rtf_source(ctx):
    with open(ctx.output("Build rtf documentation"), "rb") as f:
        return f.read().decode("latin-1")


@check("rtf.text")
def check_rtf_text(ctx):
    office_text(ctx, "Build rtf documentation")


@check("rtf.list_end")
def check_rtf_list_end(ctx):
    fault = list_end_fault(ctx, "Build rtf documentation")
    if fault:
        raise Fail(fault)


@check("rtf.rtl")
def check_rtf_rtl(ctx):
    if "\\rtlpar" not in rtf_source(ctx):
        raise Fail("no paragraph is \\rtlpar")


@check("docx.rtl_layout")
def check_docx_rtl_layout(ctx):
    fault = rtl_layout_fault(ctx.soffice_pdf("Build word documentation"))
    if fault:
        raise Fail("LibreOffice: " + fault)


@check("rtf.rtl_layout")
def check_rtf_rtl_layout(ctx):
    fault = rtl_layout_fault(ctx.soffice_pdf("Build rtf documentation"))
    if fault:
        raise Fail("LibreOffice: " + fault)


@check("rtf.web_link")
def check_rtf_web_link(ctx):
    text = rtf_source(ctx)
    if f'HYPERLINK "{fixture.WEB_ADDRESS}"' not in text:
        stray = sorted(set(re.findall(r"HYPERLINK[^}]*downloads[^}]*", text)))
        raise Fail(f"no HYPERLINK field leads to {fixture.WEB_ADDRESS}" + (f"; found {short(stray)}" if stray else ""))


# --- code --------------------------------------------------------------------------------------

@check("code.header")
def check_code_header(ctx):
    header = ctx.output("Build code")
    with open(header, encoding="utf-8") as f:
        text = f.read()
    missing = [h for h, _, _ in fixture.generated_topics()
               if h != fixture.WEB_TOPIC and not re.search(r"#define IDH_" + re.sub(r"[^A-Z0-9]", "_", h.upper())
                                                            + r" \d+", text)]
    if missing:
        raise Fail("no constant for " + short(missing))
    compiler = shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
    if compiler:
        source = os.path.join(ctx.work, "uses_header.c")
        with open(source, "w") as f:
            f.write(f'#include "{header}"\n#include "{header}"\nint first = IDH_WELCOME;\n')
        r = run([compiler, "-fsyntax-only", "-Wall", "-Werror", source], text=True)
        if r.returncode != 0:
            raise Fail("the header does not compile: " + r.stderr.strip()[-300:])


# --- the console -------------------------------------------------------------------------------

@check("console.uncreatable_output")
def check_console_uncreatable_output(ctx):
    blocker = os.path.join(ctx.work, "blocker")
    with open(blocker, "w") as f:
        f.write("a file where a folder should be\n")
    folder = os.path.join(blocker, "site")
    r = ctx.vlx6_run(["--only=Build html documentation", f"--output=Build html documentation:{folder}/index.html"])
    out = r.stdout + r.stderr
    faults = []
    if r.returncode != 1:
        faults.append(f"exit code {r.returncode}")
    if "Generation successful" in out:
        faults.append("it says \"" + re.search(r"Generation successful.*", out).group(0) + "\"")
    if "Can't create the specified output directory" not in out:
        faults.append("no \"Can't create the specified output directory\"")
    if folder not in out and "Not a directory" not in out:
        faults.append("neither the folder nor the system's reason (Not a directory) is named")
    if faults:
        raise Fail("; ".join(faults))


@check("console.unwritable_file")
def check_console_unwritable_file(ctx):
    """An output file that cannot be written (a folder stands in its place) fails its build with the
    path and the system's reason."""
    faults = []
    for build in ("Build pdf documentation", "Build word documentation", "Build rtf documentation",
                  "Build epub documentation"):
        target = os.path.join(ctx.work, "unwritable", build.replace(" ", "-"),
                              os.path.basename(ctx.path(build)))
        os.makedirs(target, exist_ok=True)
        r = ctx.vlx6_run([f"--only={build}", f"--output={build}:{target}"])
        out = r.stdout + r.stderr
        said = [l for l in out.splitlines() if l.startswith("[X]")][:1]
        if r.returncode != 1 or "Generation successful" in out:
            faults.append(f"{build}: exit code {r.returncode}")
        elif not any(target in l and "Is a directory" in out for l in out.splitlines()):
            faults.append(f"{build}: says {said[0] if said else 'nothing'} without the path and the reason")
    if faults:
        raise Fail(short(faults, 4))


@check("console.only_misspelt")
def check_console_only_misspelt(ctx):
    r = ctx.vlx6_run(["--only=Build htm documentation"])
    out = r.stdout + r.stderr
    faults = []
    if r.returncode == 0:
        faults.append("exit code 0")
    if "Build htm documentation" not in out:
        faults.append("the misspelt name is not named")
    unlisted = [name for name, _, _, _, _ in fixture.BUILDS if name not in out]
    if unlisted:
        faults.append("the project's builds are not listed (" + short(unlisted, 2) + ")")
    if faults:
        last = [l for l in out.splitlines() if l.strip()][-1:] or [""]
        raise Fail("; ".join(faults) + f"; it says \"{last[0].strip()}\"")


@check("console.template_missing")
def check_console_template_missing(ctx):
    r = ctx.vlx6_run(["--only=Build code", "--template=Build code:No Such Template",
                      "--output=Build code:" + os.path.join(ctx.work, "tmpl", "ids.h")])
    out = r.stdout + r.stderr
    if not [l for l in out.splitlines() if "No Such Template" in l and (l.startswith("/!\\") or
                                                                           l.startswith("[X]"))]:
        raise Fail("no warning names the template \"No Such Template\"")


# --- progress on a long build -------------------------------------------------------------------

# 500 topics take three minutes under the address sanitizer: CTest builds fewer, by hand
# "--topics 500" builds the full count.
PROGRESS = {"topics": 150}


def progress_project(ctx):
    def make():
        folder = os.path.join(ctx.work, "big")
        return fixture.make(ctx.vlx6, folder, PROGRESS["topics"] - len(fixture.topics()))
    return ctx.once("big", make)


COUNT = r"\b(\d+)\s*/\s*(\d+)\b"


@check("progress.terminal")
def check_progress_terminal(ctx):
    tool = need("script")
    project = progress_project(ctx)
    out_dir = os.path.join(ctx.work, "big-site")
    command = subprocess.list2cmdline([ctx.vlx6, project, "--silent", "build", "--only=Build html documentation",
                                       f"--output=Build html documentation:{out_dir}/index.html"])
    r = run([tool, "-qec", command, "/dev/null"], timeout=1200, cwd=ctx.work, env=ctx.env())
    out = r.stdout.decode("utf-8", errors="replace")
    if "Generation successful" not in out:
        raise Fail("the build failed: " + short(out.splitlines()[-3:]))
    if "Extracting HTML content" not in out:
        raise Fail("no \"Extracting HTML content\" phase")
    phase = out.split("Extracting HTML content", 1)[1].split("Generation successful", 1)[0]
    counts = {m.group(1) for m in re.finditer(COUNT, phase) if int(m.group(2)) >= PROGRESS["topics"] - 2}
    if len(counts) < 2:
        raise Fail(f"after \"Extracting HTML content\" the terminal shows {len(counts)} distinct counts of the "
                   f"{PROGRESS['topics']} topics (wanted a moving count)")
    if not re.search(r"\r(?!\n)|\x1b\[[0-2]?K", phase):
        raise Fail("the count is not one self-updating line (no carriage return or line erase)")


@check("console.progress_pipe")
def check_console_progress_pipe(ctx):
    out_dir = os.path.join(ctx.work, "pipe-site")
    r = ctx.vlx6_run(["--only=Build html documentation", f"--output=Build html documentation:{out_dir}/index.html"])
    if "Generation successful" not in r.stdout:
        raise Fail("the build failed: " + short(r.stdout.splitlines()[-3:]))
    if re.search(r"\r(?!\n)|\x1b\[", r.stdout):
        raise Fail("a pipe receives carriage returns or terminal controls")
    phases = max(1, len(re.findall(r"^\S+ \[GLOBAL\] - [A-Z][a-z]+ing .*\.\.\.$", r.stdout, re.M)))
    count_lines = [l for l in r.stdout.splitlines() if re.search(COUNT, l) and "/tmp" not in l]
    if len(count_lines) > 11 * phases:
        raise Fail(f"{len(count_lines)} count lines in {phases} phases through a pipe: more than one per 10 %")


# --- screenshots (by hand, not a check) ----------------------------------------------------------

def screenshots(ctx, folder):
    os.makedirs(folder, exist_ok=True)
    chromium = shutil.which("chromium-headless-shell") or shutil.which("chromium")
    made = []
    targets = [("site", site(ctx))]
    try:
        targets.append(("epub", ctx.unzip("Build epub documentation")))
    except (Fail, Skip):
        pass
    try:
        targets.append(("chm", ctx.chm()))
    except (Fail, Skip):
        pass
    for kind, base in targets:
        for label, text in (("arabic", fixture.SAMPLES["ar"]), ("code", fixture.CODE_LINES[1])):
            page, _, _ = page_with_text(base, text)
            if page and chromium:
                png = os.path.join(folder, f"{kind}-{label}.png")
                run([chromium, "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--window-size=1000,900",
                     "--screenshot=" + png, "file://" + page], timeout=120)
                made.append(png)
    pdfs = [("pdf", ctx.output("Build pdf documentation"))]
    # Word and RTF as LibreOffice lays them out.
    for kind, build in (("docx", "Build word documentation"), ("rtf", "Build rtf documentation")):
        try:
            pdfs.append((kind, ctx.soffice_pdf(build)))
        except (Fail, Skip):
            pass
    for kind, pdf in pdfs:
        r = run(["pdftotext", "-enc", "UTF-8", pdf, "-"], text=True)
        for label, text in (("arabic", fixture.SAMPLES["ar"].split()[2]), ("code", "harbour_open")):
            for number, page_text in enumerate(r.stdout.split("\f"), 1):
                if text in page_text:
                    prefix = os.path.join(folder, f"{kind}-{label}")
                    run(["pdftoppm", "-png", "-r", "80", "-f", str(number), "-l", str(number), pdf, prefix])
                    made += [os.path.join(folder, n) for n in os.listdir(folder) if n.startswith(f"{kind}-{label}")]
                    break
    return made


# --- main --------------------------------------------------------------------------------------

def known_failures():
    known = {}
    with open(KNOWN_FAILURES, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                name, _, reason = line.partition(" ")
                if name in known:
                    raise SystemExit(f"known_failures.txt names {name} twice")
                known[name] = reason.strip()
    return known


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    vlx6 = os.path.abspath(args.pop(0))
    group, only, keep, shots = "outputs", [], None, None
    while args:
        option = args.pop(0)
        if option == "--group":
            group = args.pop(0)
        elif option == "--check":
            only.append(args.pop(0))
        elif option == "--keep":
            keep = os.path.abspath(args.pop(0))
        elif option == "--topics":
            PROGRESS["topics"] = int(args.pop(0))
        elif option == "--screenshots":
            shots = os.path.abspath(args.pop(0))
        else:
            print("unknown option", option)
            return 2
    known = known_failures()
    names = {name for _, name, _ in CHECKS}
    faults = [f"known_failures.txt names no check \"{n}\"" for n in known if n not in names]
    selected = [(n, f) for g, n, f in CHECKS if (n in only if only else g == group)]
    if keep:
        shutil.rmtree(keep, ignore_errors=True)
        os.makedirs(keep)
        work = keep
    else:
        holder = tempfile.TemporaryDirectory(prefix="vlx-realistic-")
        work = holder.name
    started = time.time()
    fixture.make(vlx6, work)
    ctx = Context(vlx6, work)
    counts = {}
    for name, function in selected:
        t0 = time.time()
        try:
            function(ctx)
            status, message = ("XPASS", "passes now: remove its line from known_failures.txt") \
                if name in known else ("PASS", "")
        except Skip as e:
            status, message = "SKIP", str(e)
        except Fail as e:
            status, message = ("XFAIL", str(e)) if name in known else ("FAIL", str(e))
        except Exception as e:  # a fault of the checker itself, or an unreadable output
            status, message = ("XFAIL" if name in known else "FAIL"), f"{type(e).__name__}: {e}"
        counts[status] = counts.get(status, 0) + 1
        print(f"{status:5} {name} ({time.time() - t0:.1f} s){': ' + message if message else ''}", flush=True)
        if status in ("FAIL", "XPASS"):
            faults.append(name)
    if shots:
        for path in screenshots(ctx, shots):
            print("screenshot", path)
    print(f"{len(selected)} checks in {time.time() - started:.0f} s: " +
          ", ".join(f"{n} {s}" for s, n in sorted(counts.items())))
    for fault in faults:
        if " " in fault:
            print(fault)
    if "build" in ctx.cache and ctx.cache["build"][0] and any(n in faults for n in ("build.all",)):
        print(ctx.cache["build"][1].stdout[-3000:])
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
