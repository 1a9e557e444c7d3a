#!/usr/bin/env python3
"""The realistic fixture: a 57-topic manual in three levels (tables with a heading row and cell
padding, library pictures, bullet and numbered lists, code samples, links between topics, a
web-address topic, keywords, German, Russian, Chinese and Arabic topics) and one build of every
kind, made by the real vlx6 from a script this module writes.

    fixture.py VLX6 FOLDER [--topics N]    makes FOLDER/p.vlx (N > 57 adds plain topics)

Bodies are HTML files brought in through the editor's HTML import; links between topics and the
shared library pictures are inserted after them, at the end of the body so far."""
import os
import struct
import subprocess
import sys
import zlib

PROJECT_TITLE = "Harbour Tools Manual"
WEB_ADDRESS = "https://example.org/harbour/downloads"

# One sentence per language; each output must carry it exactly.
SAMPLES = {
    "en": "The quick brown fox jumps over the lazy dog near the harbour.",
    "de": "Zwölf Boxkämpfer jagen Viktor quer über den großen Sylter Deich.",
    "ru": "Съешь же ещё этих мягких французских булок, да выпей чаю.",
    "zh": "我们每天备份一次数据，以防意外丢失。",
    "ar": "النسخ الاحتياطي يحمي بياناتك من الضياع",
}

# The code sample of the page "api-overview": spacing that must survive, and a line too long to wrap.
CODE_LINES = [
    "int main(int argc, char** argv) {",
    "    harbour_session* s = harbour_open(argv[1]);   /* aligned */",
    "    if (!s)",
    "        return 1;",
    "    harbour_build(s, HARBOUR_ALL, \"out/site\", NULL, NULL, 0, HARBOUR_VERBOSE | HARBOUR_KEEP);",
    "    return harbour_close(s);",
    "}",
]
CODE_TOPIC = "api-overview"
RTL_TOPIC = "ar"
# Topics that end in a list, each with the topic after it, which starts with a heading (the second
# pair across a chapter, so a page break stands between them in Word).
LIST_ENDS = [("installing", "configuration", "Configuration files"), ("first-build", "projects", "Project folders")]
# Topics whose bodies link to the web-address topic.
WEB_LINKING_TOPICS = ["welcome", "installing"]
WEB_TOPIC = "downloads"
WEB_TOPIC_CAPTION = "Downloads page"

LIBRARY_PICTURES = {"toolbar": (160, 40, (40, 90, 200)), "dialog": (120, 90, (230, 200, 60)),
                    "diagram": (200, 120, (60, 160, 90))}


def png(width, height, rgb):
    """A PNG with a frame and a diagonal, so that a picture is plainly not empty."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            edge = x < 2 or y < 2 or x >= width - 2 or y >= height - 2 or abs(x * height - y * width) < width
            row += bytes((20, 20, 20)) if edge else bytes(rgb)
        rows.append(b"\x00" + bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def table(head, rows):
    out = ['<table border="1" cellpadding="6" cellspacing="0"><tr>']
    out += [f"<th>{esc(h)}</th>" for h in head]
    out.append("</tr>")
    for row in rows:
        out.append("<tr>" + "".join(f"<td>{esc(c)}</td>" for c in row) + "</tr>")
    out.append("</table>")
    return "".join(out)


def ul(items):
    return "<ul>" + "".join(f"<li>{esc(i)}</li>" for i in items) + "</ul>"


def ol(items):
    return "<ol>" + "".join(f"<li>{esc(i)}</li>" for i in items) + "</ol>"


def pre(lines):
    return "<pre>" + esc("\n".join(lines)) + "</pre>"


def p(text):
    """A paragraph; a space at either end stays (as a no-break space) beside a link or picture."""
    body = esc(text.strip(" "))
    if text.startswith(" "):
        body = "&#160;" + body
    if text.endswith(" "):
        body += "&#160;"
    return f"<p>{body}</p>"


# Body pieces: ("html", text), ("link", text, topic key), ("pic", library picture caption). Like a
# paste, each piece joins the paragraph where the one before ended: a link ends the last paragraph
# of the piece before it, and the first paragraph of the next piece continues after the link.
def H(*parts):
    return ("html", "".join(parts))


def L(text, key):
    return ("link", text, key)


def PIC(caption):
    return ("pic", caption)


COMMANDS = [
    ("init", "Creates a new harbour in the current folder.", [("--name", "The harbour's name"),
                                                             ("--force", "Overwrite an existing harbour")]),
    ("build", "Builds every target of the harbour.", [("--target", "Build only this target"),
                                                      ("--jobs", "Number of parallel jobs")]),
    ("check", "Checks the harbour for broken references.", [("--strict", "Treat warnings as errors")]),
    ("clean", "Removes everything the last build wrote.", [("--all", "Also remove the caches")]),
    ("deploy", "Copies the built targets to their destinations.", [("--dry-run", "Only list what would be copied"),
                                                                   ("--target", "Deploy only this target")]),
    ("export", "Writes the harbour as one archive.", [("--format", "zip or tar")]),
    ("import", "Reads an archive written by export.", [("--merge", "Keep existing files")]),
    ("serve", "Serves the built site on a local port.", [("--port", "The port, 8080 by default")]),
    ("status", "Shows what changed since the last build.", [("--short", "One line per file")]),
    ("version", "Prints the version of the tools.", [("--json", "As a JSON object")]),
]

# (key, parent key or None, caption, [pieces])
def topics():
    t = []

    def add(key, parent, caption, *pieces):
        t.append((key, parent, caption, list(pieces)))

    add("welcome", None, "Welcome to Harbour Tools",
        H(p("Harbour Tools build, check and deploy documentation harbours from the command line."),
          p(SAMPLES["en"]), p("The toolbar ")),
        PIC("toolbar"),
        H(p(" holds the commands used most."), p("Start with the chapter ")), L("Getting started", "getting-started"),
        H(p("."), p("The newest release is on the ")), L("downloads page", WEB_TOPIC), H(p(".")))
    add("getting-started", None, "Getting started",
        H(p("This chapter takes you from an empty machine to a first build in a few minutes."),
          ul(["Check the system requirements", "Install the tools", "Configure them", "Build a first project"])),
        H(p("Read first: ")), L("System requirements", "requirements"), H(p(".")))
    add("requirements", "getting-started", "System requirements",
        H(p("Harbour Tools run on every current desktop system."),
          table(["System", "Version", "Memory"],
                [["Debian", "12 or later", "2 GB"], ["Windows", "10 or later", "4 GB"],
                 ["macOS", "13 or later", "4 GB"]])))
    add("installing", "getting-started", "Installing",
        H(p("Download the package for your system from the ")), L("downloads page", WEB_TOPIC),
        H(p("."), p("Then install it:"),
          ol(["Open a terminal.", "Unpack the archive into a folder of your choice.",
              "Add the folder to your search path.", "Run harbour version to check the installation."])))
    add("configuration", "getting-started", "Configuration",
        H(f"<h2>{esc(LIST_ENDS[0][2])}</h2>",
          p("Settings are read from the user's configuration file, then from the harbour's own."),
          p("Each setting can be overridden on the command line.")),
        H(p("The format is described in ")), L("The configuration file", "config-file"), H(p(".")))
    add("config-file", "configuration", "The configuration file",
        H(p("The file harbour.ini holds one setting per line:"),
          pre(["[build]", "jobs    = 4", "output  = out/site", "", "[deploy]", "target  = web"])))
    add("environment", "configuration", "Environment variables",
        H(p("Environment variables take precedence over the configuration file."),
          table(["Variable", "Meaning"], [["HARBOUR_HOME", "The folder of the user's settings"],
                                          ["HARBOUR_JOBS", "Parallel jobs"], ["HARBOUR_PROXY", "The proxy"]])))
    add("proxy", "configuration", "Working behind a proxy",
        H(p("When the network needs a proxy, set it once:"),
          ul(["in the configuration file, key proxy of [network]", "or in HARBOUR_PROXY"])))
    add("first-project", "getting-started", "Your first project",
        H(p("Create a folder, change into it and run the init command."), PIC_HTML("dialog")),
        H(p("The commands are listed in the ")), L("command reference", "commands"), H(p(".")))
    add("first-build", "first-project", "Your first build",
        H(p("Build and serve the new harbour:"),
          pre(["$ harbour init --name demo", "$ harbour build", "$ harbour serve --port 8080"]),
          p("Then check:"), ul(["the site opens in a browser", "the log shows no warning"])))

    add("projects", None, "Working with projects",
        H(f"<h2>{esc(LIST_ENDS[1][2])}</h2>", p("A project is a folder with a harbour.ini and the sources of its documents."), PIC_HTML("diagram")))
    for key, caption in [("creating", "Creating a project"), ("opening", "Opening a project"),
                         ("saving", "Saving changes"), ("backups", "Backups"), ("sharing", "Sharing a project"),
                         ("project-templates", "Project templates")]:
        add(key, "projects", caption,
            H(p(f"{caption} takes a single command; the details follow."),
              p("Every change is written to the journal first, so an interrupted run loses nothing.")),
            H(p("See also ")), L("Working with projects", "projects"))
    add("backup-schedule", "backups", "Scheduling backups",
        H(p("Backups run every night at two o'clock unless configured otherwise."),
          table(["Setting", "Default"], [["backup.time", "02:00"], ["backup.keep", "7"]])))
    add("restore", "backups", "Restoring a backup",
        H(p("Restore the newest backup with:"), pre(["$ harbour import --merge backups/latest.tar"])))
    add("permissions", "sharing", "Permissions",
        H(p("Who may change what:"), table(["Role", "Read", "Write"], [["Reader", "yes", "no"],
                                                                     ["Editor", "yes", "yes"]])))

    add("commands", None, "Command reference",
        H(p("Every command is called as harbour followed by the command's name and its options."),
          table(["Command", "Purpose"], [[c[0], c[1]] for c in COMMANDS])))
    for i, (name, purpose, options) in enumerate(COMMANDS):
        nxt = COMMANDS[(i + 1) % len(COMMANDS)][0]
        add("cmd-" + name, "commands", "harbour " + name,
            H(p(purpose), table(["Option", "Meaning"], [list(o) for o in options]), p("Usage:"),
              pre([f"$ harbour {name} {options[0][0]}", f"  {name:<10}{purpose}"])),
            H(p("Next command: ")), L("harbour " + nxt, "cmd-" + nxt))
    add("build-options", "cmd-build", "Build options in detail",
        H(p("Options given on the command line win over the configuration file."), PIC_HTML("toolbar")))
    add("build-output", "cmd-build", "Build output",
        H(p("The build writes one folder per target:"), ul(["out/site", "out/pdf", "out/archive"])))
    add("deploy-targets", "cmd-deploy", "Deployment targets",
        H(p("A target names a destination and a method."),
          table(["Method", "Destination"], [["copy", "A folder"], ["ssh", "A server"], ["s3", "A bucket"]])))

    add("api", None, "Programming interface",
        H(p("The C library libharbour offers everything the command line does.")))
    add(CODE_TOPIC, "api", "Using the library",
        H(p("A minimal program opens a harbour, builds it and closes it:"), pre(CODE_LINES),
          p("Compile it with cc demo.c -lharbour.")))
    add("api-errors", "api", "Error codes",
        H(p("Every function returns zero on success or one of these codes:"),
          table(["Code", "Name", "Meaning"], [["1", "HARBOUR_ENOENT", "No such harbour"],
                                              ["2", "HARBOUR_EBUSY", "The harbour is in use"],
                                              ["3", "HARBOUR_EIO", "A file could not be written"]])))
    add("api-events", "api", "Events",
        H(p("A program can follow a build through its events.")))
    add("api-callbacks", "api-events", "Callbacks",
        H(p("Register a callback before the build starts:"),
          pre(["static void on_event(const harbour_event* e, void* data) {",
               "    printf(\"%s\\n\", e->message);", "}"])))

    add("languages", None, "Other languages",
        H(p("The manual's key pages in German, Russian, Chinese and Arabic.")))
    add("de", "languages", "Deutsch: Überblick",
        H("<h2>Überblick</h2>", p(SAMPLES["de"]),
          p("Die Werkzeuge erstellen, prüfen und veröffentlichen Dokumentation."),
          table(["Befehl", "Zweck"], [["harbour build", "Erstellt alle Ziele"],
                                      ["harbour check", "Prüft Verweise"]])),
        H(p("Mehr dazu: ")), L("Datensicherung", "de-backup"))
    add("de-backup", "de", "Datensicherung",
        H(p("Die Sicherung läuft jede Nacht um zwei Uhr."), ul(["Täglich", "Wöchentlich", "Monatlich"])))
    add("ru", "languages", "Русский: обзор",
        H("<h2>Обзор</h2>", p(SAMPLES["ru"]),
          p("Инструменты создают, проверяют и публикуют документацию.")),
        H(p("Подробнее: ")), L("Резервное копирование", "ru-backup"))
    add("ru-backup", "ru", "Резервное копирование",
        H(p("Резервная копия создаётся каждую ночь."),
          table(["Параметр", "Значение"], [["Время", "02:00"], ["Хранить", "7 дней"]])))
    add("zh", "languages", "中文：概述",
        H("<h2>概述</h2>", p(SAMPLES["zh"]), p("这些工具可以构建、检查和发布文档。")),
        H(p("快速入门：")), L("备份与恢复", "zh-backup"))
    add("zh-backup", "zh", "备份与恢复",
        H(p("备份每天夜里两点自动运行。"), ol(["打开终端", "运行恢复命令", "检查结果"])))
    add(RTL_TOPIC, "languages", "العربية: نظرة عامة",
        H('<div dir="rtl"><h2>نظرة عامة</h2>', f'<p dir="rtl">{esc(SAMPLES["ar"])}</p>',
          '<p dir="rtl">تقوم هذه الأدوات بإنشاء الوثائق وفحصها ونشرها.</p></div>'),
        H('<p dir="rtl">للمزيد:&#160;</p>'), L("النسخ الاحتياطي", "ar-backup"))
    add("ar-backup", RTL_TOPIC, "النسخ الاحتياطي",
        H('<div dir="rtl">', p("يتم إنشاء نسخة احتياطية كل ليلة."), ul(["يوميا", "أسبوعيا", "شهريا"]), "</div>"))

    add("troubleshooting", None, "Troubleshooting",
        H(p("When something goes wrong, the log tells why.")))
    add("common-errors", "troubleshooting", "Common errors",
        H(p("The errors users meet most often:"),
          ul(["The harbour is locked by another run", "A target folder is not writable",
              "The configuration file has a syntax error"])))
    add("error-codes", "common-errors", "Exit codes",
        H(table(["Exit code", "Meaning"], [["0", "Success"], ["1", "The build failed"], ["2", "Bad command line"]])))
    add("logs", "troubleshooting", "Reading the log",
        H(p("Each line starts with its level:"),
          pre(["[info]  build started", "[warn]  picture missing: logo.png", "[error] target web failed"])))
    add("faq", "troubleshooting", "Questions and answers",
        H(p("Can two runs share one harbour? No: the second waits for the first."),
          p("Can I build without a network? Yes, except the deploy command.")))

    add("appendix", None, "Appendix", H(p("Reference material.")))
    add("glossary", "appendix", "Glossary",
        H(table(["Term", "Meaning"], [["Harbour", "A documentation project"], ["Target", "One kind of output"],
                                      ["Journal", "The log of unsaved changes"]])))
    add("licence", "appendix", "Licence", H(p("Harbour Tools are free software under the MIT licence.")))
    add(WEB_TOPIC, "appendix", WEB_TOPIC_CAPTION)  # a web-address topic: no body
    return t


def PIC_HTML(caption):
    """A picture of the folder "pics" brought in by the HTML import (it becomes a library item)."""
    return f'<p><img src="pics/{caption}.png" alt="{caption}"></p>'


KEYWORDS = [
    ("installation", ["installing", "requirements"]),
    ("configuration", ["configuration", "config-file", "environment"]),
    ("backup", ["backups", "backup-schedule", "restore"]),
    ("commands", ["commands", "cmd-build", "cmd-deploy"]),
    ("error codes", ["api-errors", "error-codes"]),
    ("downloads", [WEB_TOPIC, "installing"]),
    ("Überblick", ["de"]),
    ("Datensicherung", ["de-backup"]),
    ("обзор", ["ru"]),
    ("резервное копирование", ["ru-backup"]),
    ("概述", ["zh"]),
    ("备份", ["zh-backup", "zh"]),
    ("نظرة عامة", [RTL_TOPIC]),
    ("النسخ الاحتياطي", ["ar-backup"]),
]


def pas(text):
    """A Pascal string literal; control characters as #n."""
    out, plain = [], ""
    for ch in text:
        if ord(ch) < 32:
            if plain:
                out.append("'" + plain + "'")
                plain = ""
            out.append(f"#{ord(ch)}")
        else:
            plain += "''" if ch == "'" else ch
    if plain or not out:
        out.append("'" + plain + "'")
    return "".join(out)


# (name, kind, output file relative to the output folder, template or "", meta values)
BUILDS = [
    ("Build chm documentation", "chm", "chm/manual.chm", "", {}),
    ("Build html documentation", "html", "site/index.html", "", {}),
    ("Build word documentation", "word", "word/manual.docx", "", {}),
    ("Build pdf documentation", "pdf", "pdf/manual.pdf", "", {}),
    ("Build epub documentation", "epub", "epub/manual.epub", "", {}),
    ("Build qthelp documentation", "qthelp", "qthelp/manual.qhc", "", {}),
    ("Build rtf documentation", "word", "rtf/manual.rtf", "", {"GenerateRTFFormat": "1"}),
    ("Build code", "code", "code/helpids.h", "C constants", {}),
]
# No Kindle generator can be installed here, and the build command runs disabled builds too: the
# new project's mobi build is deleted.
DELETED_BUILDS = ["Build mobi documentation"]


def script(folder, out, extra_topics=0):
    bodies = os.path.join(folder, "bodies")
    lines = ["var", "  e: TObject;", "  b: string;", "  ids: TStringList;", "",
             "function Id(const aKey: string): string;", "begin", "  Result := ids.Values[aKey];", "end;", "",
             "procedure Keyword(const aCaption, aTopics: string);", "var", "  k: string;", "  l: TStringList;",
             "  i: Integer;", "begin", "  k := VlxKeywords.CreateKeyword;",
             "  VlxKeywords.SetKeywordCaption(k, aCaption);", "  l := TStringList.Create;",
             "  l.CommaText := aTopics;", "  for i := 0 to l.Count - 1 do",
             "    VlxTopicsKeywords.AssociateTopicWithKeyword(Id(l[i]), k);", "  l.Free;", "end;", "",
             "begin", f"  VlxProjects.NewProject({pas(os.path.join(folder, 'p.vlx'))});",
             f"  VlxProjects.SetProjectTitle({pas(PROJECT_TITLE)});",
             "  ids := TStringList.Create;", "  e := VlxEditor.CreateTemporaryEditor;"]
    # The shared library pictures, made from files (each becomes an item named by its file).
    for name in LIBRARY_PICTURES:
        lines += ["  VlxEditor.Clear(e);",
                  f"  if not VlxEditor.InsertFile(e, {pas(os.path.join(folder, 'pics', name + '.png'))}) then",
                  f"    raise Exception.Create('picture {name}');"]
    all_topics = topics()
    for n in range(extra_topics):
        all_topics.append((f"extra-{n + 1}", "appendix" if n % 2 else "licence", f"Extra topic {n + 1}",
                           [H(p(f"Extra topic number {n + 1} with a few words to index."),
                              ul(["one", "two", "three"]), p(SAMPLES["en"]))]))
    for key, parent, caption, _ in all_topics:
        lines += ["  b := VlxTopics.CreateTopic;", f"  VlxTopics.SetTopicCaption(b, {pas(caption)});",
                  f"  VlxTopics.SetTopicHelpId(b, {pas(key)});", f"  ids.Values[{pas(key)}] := b;"]
        if parent:
            lines.append(f"  VlxTopics.MoveTopic(b, Id({pas(parent)}), vtamAddChild);")
        if key == WEB_TOPIC:
            lines += ["  VlxTopics.SetTopicKind(b, 2);", f"  VlxTopics.SetTopicUrlLink(b, {pas(WEB_ADDRESS)});"]
    lines.append("  VlxProjects.SetProjectDefaultTopic(Id('welcome'));")
    for key, _, _, pieces in all_topics:
        if not pieces:
            continue
        merged = []
        for piece in pieces:
            if merged and piece[0] == "html" and merged[-1][0] == "html":
                merged[-1] = ("html", merged[-1][1] + piece[1])
            else:
                merged.append(piece)
        pieces = merged
        lines.append("  VlxEditor.Clear(e);")
        for n, piece in enumerate(pieces):
            if piece[0] == "html":
                name = os.path.join(bodies, f"{key}-{n}.html")
                with open(name, "w", encoding="utf-8") as f:
                    f.write('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title></title></head><body>\n' +
                            piece[1] + "\n</body></html>\n")
                lines += ["  VlxEditor.MoveCarretToEnd(e);", f"  if not VlxEditor.InsertFile(e, {pas(name)}) then",
                          f"    raise Exception.Create({pas('body ' + name)});"]
            elif piece[0] == "link":
                lines += ["  VlxEditor.MoveCarretToEnd(e);",
                          f"  VlxEditor.InsertHyperLinkToTopicId(e, {pas(piece[1])}, Id({pas(piece[2])}));"]
            else:
                lines += ["  VlxEditor.MoveCarretToEnd(e);",
                          f"  VlxEditor.InsertLibraryItem(e, VlxLibraryItems.GetItemByCaption({pas(piece[1])}), False);"]
        lines.append(f"  VlxEditor.SetAsTopicContent(e, Id({pas(key)}));")
    lines.append("  VlxEditor.DestroyTemporaryEditor(e);")
    for caption, keys in KEYWORDS:
        lines.append(f"  Keyword({pas(caption)}, {pas(','.join(keys))});")
    for name, kind, output, template, meta in BUILDS:
        lines += [f"  b := VlxBuilds.GetBuildWithName({pas(name)});", "  if b = '' then", "  begin",
                  "    b := VlxBuilds.CreateBuild;", f"    VlxBuilds.SetBuildKind(b, {pas(kind)});",
                  f"    VlxBuilds.SetBuildName(b, {pas(name)});", "  end;",
                  f"  VlxBuilds.SetBuildOutput(b, {pas(os.path.join(out, output))});",
                  "  VlxBuilds.SetBuildEnabled(b, True);"]
        if template:
            lines.append(f"  VlxBuilds.SetBuildTemplate(b, {pas(template)});")
        for k, v in meta.items():
            lines.append(f"  VlxBuildsMeta.SetItemMetaStringValue(b, {pas(k)}, {pas(v)});")
    for name in DELETED_BUILDS:
        lines.append(f"  VlxBuilds.DeleteBuild(VlxBuilds.GetBuildWithName({pas(name)}));")
    lines += ["  ids.Free;", "  VlxProjects.SaveProject;", "  VlxProjects.CloseProject;", "end.", ""]
    return "\n".join(lines)


def generated_topics(extra_topics=0):
    """(help id, caption, parent help id) of every topic the fixture makes, in order."""
    result = [(key, caption, parent) for key, parent, caption, _ in topics()]
    result += [(f"extra-{n + 1}", f"Extra topic {n + 1}", "appendix" if n % 2 else "licence")
               for n in range(extra_topics)]
    return result


def environment(home):
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), TMPDIR=os.path.join(home, "tmp"))
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    os.makedirs(env["TMPDIR"], exist_ok=True)
    return env


def make(vlx6, folder, extra_topics=0, out=None):
    """Makes folder/p.vlx; the builds write below out (folder/out by default). Returns the project path."""
    folder = os.path.abspath(folder)
    out = os.path.abspath(out or os.path.join(folder, "out"))
    for sub in ("bodies", "pics", "home"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    for name, (w, h, rgb) in LIBRARY_PICTURES.items():
        with open(os.path.join(folder, "pics", name + ".png"), "wb") as f:
            f.write(png(w, h, rgb))
    # The bodies' HTML names its pictures relative to its own folder.
    os.makedirs(os.path.join(folder, "bodies", "pics"), exist_ok=True)
    for name in LIBRARY_PICTURES:
        with open(os.path.join(folder, "pics", name + ".png"), "rb") as src, \
                open(os.path.join(folder, "bodies", "pics", name + ".png"), "wb") as dst:
            dst.write(src.read())
    with open(os.path.join(folder, "make.pas"), "w", encoding="utf-8") as f:
        f.write(script(folder, out, extra_topics))
    run = subprocess.run([vlx6, "--silent", "script", "--file=" + os.path.join(folder, "make.pas")],
                         cwd=folder, env=environment(os.path.join(folder, "home")), stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=600)
    project = os.path.join(folder, "p.vlx")
    if run.returncode != 0 or not os.path.isfile(project):
        raise RuntimeError(f"the fixture script failed (exit {run.returncode}):\n{run.stdout}\n{run.stderr}")
    return project


if __name__ == "__main__":
    args = sys.argv[1:]
    count = 0
    if "--topics" in args:
        i = args.index("--topics")
        count = max(0, int(args[i + 1]) - len(topics()))
        del args[i:i + 2]
    print(make(args[0], args[1], count))
