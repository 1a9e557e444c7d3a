#!/usr/bin/env python3
"""Writes one corpus of N topics twice: as the input of a vlx6 project (topics.tsv and the Pascal
script make.pas that builds bench.vlx from it) and as a hugo site of the same layout (hugo/).

Layout: chapters of 50 topics (a chapter topic and its 49 children); each topic has three
paragraphs, a list of three items and a link to the next topic. Both sites show breadcrumbs,
previous and next links and the list of a chapter's topics, and write a search index of every
page's text (vlx6: vlx.search.js, hugo: index.json).

With --html the vlx6 bodies are HTML files (bodies/K.html, the list a real one) that make.pas
inserts into one temporary editor, cleared before each topic, as scripts that import pages do.

usage: corpus.py [--html] N folder"""
import os
import random
import sys

WORDS = ("system project topic build output search index chapter page section table content "
         "editor library picture variable keyword template script window command option value "
         "reader writer format style paragraph list link anchor folder server client release").split()


def sentence(rng, n):
    words = [rng.choice(WORDS) for _ in range(n)]
    return " ".join(words).capitalize() + "."


def topics(n):
    """(chapter number, index in chapter, title, paragraphs, items) in reading order."""
    rng = random.Random(20261216)
    out = []
    for i in range(n):
        chapter, index = divmod(i, 50)
        title = "Chapter %d" % (chapter + 1) if index == 0 else "Topic %d.%d" % (chapter + 1, index)
        paragraphs = [" ".join(sentence(rng, 12) for _ in range(3)) for _ in range(3)]
        items = [sentence(rng, 5) for _ in range(3)]
        out.append((chapter, index, title, paragraphs, items))
    return out


MAKE_PAS = r"""// Builds bench.vlx from topics.tsv: one line per topic, tab-separated: chapter, index, title,
// three paragraphs, three list items. A chapter topic (index 0) holds the 49 that follow it.
function Hex(const aText: string): string;
var i: Integer;
begin
  Result := '';
  for i := 1 to Length(aText) do
    Result := Result + IntToHex(Ord(aText[i]) and $FF, 2) + IntToHex(Ord(aText[i]) shr 8, 2);
end;

function Field(var aLine: string): string;
var p: Integer;
begin
  p := Pos(#9, aLine);
  if p = 0 then begin Result := aLine; aLine := ''; end
  else begin Result := Copy(aLine, 1, p - 1); aLine := Copy(aLine, p + 1, Length(aLine)); end;
end;

var
  lines: TStringList;
  ids: TStringList;
  e: TObject;
  s: TMemoryStream;
  i, k: Integer;
  line, chapterIndex, title, body, t, chapterId, id: string;
  parts: array of string;
begin
  VlxProjects.NewProject('bench.vlx');
  VlxProjects.SetProjectTitle('Bench Guide');
  lines := TStringList.Create;
  ids := TStringList.Create;
  lines.LoadFromFile('topics.tsv');
  for i := 0 to lines.Count - 1 do
  begin
    line := lines[i];
    Field(line);
    chapterIndex := Field(line);
    id := VlxTopics.CreateTopic;
    VlxTopics.SetTopicCaption(id, Field(line));
    if chapterIndex = '0' then chapterId := id
    else VlxTopics.MoveTopic(id, chapterId, vtamAddChild);
    ids.Add(id);
  end;
  e := VlxEditor.CreateTemporaryEditor;
  s := TMemoryStream.Create;
  for i := 0 to lines.Count - 1 do
  begin
    line := lines[i];
    Field(line); Field(line); Field(line);
    body := '-8 1 3 2'#13#10;
    for k := 1 to 3 do
      body := body + '0 1 0 8 3 0'#13#10 + Hex(Field(line)) + #13#10;
    for k := 1 to 3 do
      body := body + '0 1 0 8 3 0'#13#10 + Hex('- ' + Field(line)) + #13#10;
    if i < lines.Count - 1 then
      body := body + '0 1 0 8 3 0'#13#10 + Hex('Next: ') + #13#10 +
        '4 1 -1 9 3 "topiclink,' + ids[i + 1] + ',,"'#13#10 + Hex('the next topic') + #13#10;
    s.Clear;
    s.Write(body, Length(body));
    s.Position := 0;
    VlxEditor.SetContent(e, s);
    VlxEditor.SetAsTopicContent(e, ids[i]);
  end;
  VlxEditor.DestroyTemporaryEditor(e);
  VlxProjects.SetProjectDefaultTopic(ids[0]);
  VlxProjects.SaveProject;
  VlxProjects.CloseProject;
  s.Free;
  lines.Free;
  ids.Free;
end.
"""

# The same script with each body inserted from its HTML file after a clear of the editor.
MAKE_PAS_HTML = MAKE_PAS.replace("""    body := '-8 1 3 2'#13#10;
    for k := 1 to 3 do
      body := body + '0 1 0 8 3 0'#13#10 + Hex(Field(line)) + #13#10;
    for k := 1 to 3 do
      body := body + '0 1 0 8 3 0'#13#10 + Hex('- ' + Field(line)) + #13#10;
    if i < lines.Count - 1 then
      body := body + '0 1 0 8 3 0'#13#10 + Hex('Next: ') + #13#10 +
        '4 1 -1 9 3 "topiclink,' + ids[i + 1] + ',,"'#13#10 + Hex('the next topic') + #13#10;
    s.Clear;
    s.Write(body, Length(body));
    s.Position := 0;
    VlxEditor.SetContent(e, s);
""", """    VlxEditor.Clear(e);
    if not VlxEditor.InsertFile(e, 'bodies/' + IntToStr(i) + '.html') then
      raise Exception.Create('body ' + IntToStr(i));
    if i < lines.Count - 1 then
    begin
      VlxEditor.MoveCarretToEnd(e);
      VlxEditor.InsertHyperLinkToTopicId(e, 'the next topic', ids[i + 1]);
    end;
""")
assert MAKE_PAS_HTML != MAKE_PAS


def html_body(paragraphs, items):
    return ('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title></title></head><body>\n' +
            "".join("<p>%s</p>\n" % p for p in paragraphs) + "<ul>" +
            "".join("<li>%s</li>" % item for item in items) + "</ul>\n<p>Next: </p>\n</body></html>\n")


HUGO_CONFIG = """baseURL = "/"
title = "Bench Guide"
disableKinds = ["taxonomy", "term", "RSS", "sitemap", "404"]
relativeURLs = true
uglyURLs = true
[outputs]
home = ["HTML", "JSON"]
"""

BASEOF = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{ .Title }} - {{ .Site.Title }}</title>
{{ with .PrevInSection }}<link rel="next" href="{{ .RelPermalink }}">{{ end }}
{{ with .NextInSection }}<link rel="prev" href="{{ .RelPermalink }}">{{ end }}
</head><body>
<header><a href="{{ "index.html" | relURL }}">{{ .Site.Title }}</a>
<form role="search" action="{{ "search.html" | relURL }}"><input type="search" name="q"></form></header>
<main id="main">
<nav aria-label="Breadcrumb"><ol>{{ range .Ancestors.Reverse }}<li><a href="{{ .RelPermalink }}">{{ .Title }}</a></li>{{ end }}<li aria-current="page">{{ .Title }}</li></ol></nav>
{{ block "main" . }}{{ end }}
<nav aria-label="Previous and next">{{ with .NextInSection }}<a rel="prev" href="{{ .RelPermalink }}">{{ .Title }}</a>{{ end }}
{{ with .PrevInSection }}<a rel="next" href="{{ .RelPermalink }}">{{ .Title }}</a>{{ end }}</nav>
</main></body></html>
"""

SINGLE = """{{ define "main" }}<article><h1>{{ .Title }}</h1>{{ .Content }}</article>{{ end }}
"""

LIST = """{{ define "main" }}<article><h1>{{ .Title }}</h1>{{ .Content }}
<nav aria-label="In this section"><ul>{{ range .Pages }}<li><a href="{{ .RelPermalink }}">{{ .Title }}</a></li>{{ end }}</ul></nav>
</article>{{ end }}
"""

INDEX_JSON = """{{- $pages := slice -}}
{{- range .Site.RegularPages -}}{{- $pages = $pages | append (dict "title" .Title "href" .RelPermalink "text" .Plain) -}}{{- end -}}
{{- $pages | jsonify -}}
"""


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    args = sys.argv[1:]
    html = "--html" in args
    if html:
        args.remove("--html")
    if len(args) != 2:
        print(__doc__)
        return 2
    n, folder = int(args[0]), args[1]
    corpus = topics(n)
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "topics.tsv"),
          "".join("\t".join([str(c), str(i), t] + p + items) + "\n" for c, i, t, p, items in corpus))
    write(os.path.join(folder, "make.pas"), MAKE_PAS_HTML if html else MAKE_PAS)
    if html:
        for k, (_, _, _, paragraphs, items) in enumerate(corpus):
            write(os.path.join(folder, "bodies", "%d.html" % k), html_body(paragraphs, items))
    hugo = os.path.join(folder, "hugo")
    write(os.path.join(hugo, "config.toml"), HUGO_CONFIG)
    write(os.path.join(hugo, "layouts/_default/baseof.html"), BASEOF)
    write(os.path.join(hugo, "layouts/_default/single.html"), SINGLE)
    write(os.path.join(hugo, "layouts/_default/list.html"), LIST)
    write(os.path.join(hugo, "layouts/index.html"), LIST)
    write(os.path.join(hugo, "layouts/index.json"), INDEX_JSON)
    write(os.path.join(hugo, "content/_index.md"), "---\ntitle: Bench Guide\n---\n")
    for k, (c, i, t, paragraphs, items) in enumerate(corpus):
        if i == 0:
            path = "content/chapter-%03d/_index.md" % (c + 1)
        else:
            path = "content/chapter-%03d/topic-%05d.md" % (c + 1, k)
        body = "\n\n".join(paragraphs) + "\n\n" + "".join("- %s\n" % item for item in items)
        if k + 1 < len(corpus):
            nc, ni = corpus[k + 1][0], corpus[k + 1][1]
            target = ("/chapter-%03d/" % (nc + 1)) if ni == 0 else ("/chapter-%03d/topic-%05d.html" % (nc + 1, k + 1))
            body += "\nNext: [the next topic](%s)\n" % target
        write(os.path.join(hugo, path), "---\ntitle: \"%s\"\nweight: %d\n---\n%s" % (t, i + 1, body))
    return 0


if __name__ == "__main__":
    sys.exit(main())
