#!/usr/bin/env python3
"""Writes the report corpus: N topics in chapters of 20 (a chapter topic and its 19 children), each
with five paragraphs, a picture, a table of six rows and three columns, a link to the next topic
and a web link. For vlx6: bodies/NNNNN.zvf (the stored form's text variant), tables/NNNNN.xml (the
XML form, for the table) and make.pas, which builds bench.vlx from them and then writes every
topic's content through our HTML writer (html/NNNNN.html and html/style.css) for the peers.

usage: corpus.py N folder"""
import os
import random
import struct
import sys
import zlib

WORDS = ("system project topic build output search index chapter page section table content "
         "editor library picture variable keyword template script window command option value "
         "reader writer format style paragraph list link anchor folder server client release").split()


def sentence(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n)).capitalize() + "."


def png(width, height):
    """A small RGB PNG: horizontal bands of colour."""
    rows = b""
    for y in range(height):
        band = (y * 4) // height
        colour = [(40, 110, 200), (230, 160, 40), (60, 170, 90), (200, 60, 60)][band]
        rows += b"\x00" + bytes(colour) * width
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def utf16hex(text):
    return text.encode("utf-16-le").hex().upper()


def para(text):
    return "0 1 0 8 3 0\r\n" + utf16hex(text) + "\r\n"


def more(text, style=0):
    return "%d 1 -1 9 3 0\r\n" % style + utf16hex(text) + "\r\n"


def link(text, target):
    # Text style 4 is a jump style; the tag is the stored hyperlink string.
    return '4 1 -1 9 3 "%s"\r\n' % target + utf16hex(text) + "\r\n"


def picture(name, data, width):
    return ("-3 5 -1 1 0 0 1\r\n%s\r\nTPngImage\r\nwidth=%d\r\nalt=%s\r\n" % (name, width, name) + data.hex().upper() +
            "\r\n")


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


MAKE_PAS = r"""// Builds bench.vlx: topics.txt holds one line per topic, "<chapter index> <title>"; a chapter
// topic (index 0) holds the topics that follow it. Each body is tables/N.xml (the table) with
// bodies/N.zvf inserted after it; "@NEXT@" in a body is the next topic's id. Then every topic's
// content goes through the HTML writer into html/N.html and html/style.css.
function Num(i: Integer): string;
begin
  Result := IntToStr(100000 + i);
  Result := Copy(Result, 2, 5);
end;

var
  lines, ids, page: TStringList;
  e: TObject;
  s, t: TMemoryStream;
  i, p: Integer;
  line, chapterId, id, body, css: string;
begin
  VlxProjects.NewProject('bench.vlx');
  VlxProjects.SetProjectTitle('Report Bench Guide');
  lines := TStringList.Create;
  ids := TStringList.Create;
  page := TStringList.Create;
  lines.LoadFromFile('topics.txt');
  for i := 0 to lines.Count - 1 do
  begin
    line := lines[i];
    p := Pos(' ', line);
    id := VlxTopics.CreateTopic;
    VlxTopics.SetTopicCaption(id, Copy(line, p + 1, Length(line)));
    VlxTopics.SetTopicHelpId(id, 'topic-' + Num(i));
    if Copy(line, 1, p - 1) = '0' then chapterId := id
    else VlxTopics.MoveTopic(id, chapterId, vtamAddChild);
    ids.Add(id);
  end;
  e := VlxEditor.CreateTemporaryEditor;
  s := TMemoryStream.Create;
  t := TMemoryStream.Create;
  for i := 0 to lines.Count - 1 do
  begin
    VlxEditor._LoadFromXml(e, 'tables/' + Num(i) + '.xml');
    VlxEditor.MoveCarretToEnd(e);
    s.LoadFromFile('bodies/' + Num(i) + '.zvf');
    SetLength(body, 0);
    if i < lines.Count - 1 then id := ids[i + 1] else id := ids[0];
    t.Clear;
    page.Clear;
    page.LoadFromStream(s);
    body := StringReplace(page.Text, '@NEXT@', id, [rfReplaceAll]);
    t.Write(body, Length(body));
    t.Position := 0;
    if not VlxEditor.InsertStream(e, t) then
      printfln('cannot insert the body of topic %d', [i]);
    VlxEditor.SetAsTopicContent(e, ids[i]);
  end;
  VlxProjects.SetProjectDefaultTopic(ids[0]);
  VlxProjects.SaveProject;
  for i := 0 to lines.Count - 1 do
  begin
    VlxEditor.Clear(e);
    VlxEditor.InsertTopicContent(e, ids[i]);
    page.Text := VlxEditor.GetContentAsHtml(e, css);
    page.SaveToFile('html/' + Num(i) + '.html');
  end;
  page.Text := css;
  page.SaveToFile('html/style.css');
  ids.SaveToFile('html/ids.txt');
  VlxEditor.DestroyTemporaryEditor(e);
  VlxProjects.CloseProject;
  s.Free;
  t.Free;
  page.Free;
  lines.Free;
  ids.Free;
end.
"""


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    n, folder = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(20261216)
    picture_data = png(160, 96)
    write(os.path.join(folder, "picture.png"), picture_data)
    titles = []
    for i in range(n):
        chapter, index = divmod(i, 20)
        title = "Chapter %d" % (chapter + 1) if index == 0 else "Topic %d.%d" % (chapter + 1, index)
        titles.append("%d %s\n" % (index, title))
        paragraphs = [" ".join(sentence(rng, 12) for _ in range(4)) for _ in range(5)]
        body = "-8 1 3 2\r\n"
        body += para(paragraphs[0]) + para(paragraphs[1])
        body += para("The diagram: ") + picture("diagram", picture_data, 160)
        body += "".join(para(p) for p in paragraphs[2:])
        body += para("Next: ") + link("the next topic", "topiclink,@NEXT@,,") + more(", or the ") + \
            link("web edition", "urltopic,https://example.org/guide/%d,," % i) + more(".")
        write(os.path.join(folder, "bodies/%05d.zvf" % i), body)
        cells = [["Name", "Value", "Remark"]] + [[rng.choice(WORDS).capitalize(), str(rng.randint(1, 9999)),
                                                  sentence(rng, 4)] for _ in range(5)]
        rows = "".join("<row>" + "".join("<cell><utext>%s</utext></cell>" % escape(c) for c in row) + "</row>\n"
                       for row in cells)
        write(os.path.join(folder, "tables/%05d.xml" % i),
              '<?xml version="1.0" encoding="UTF-8"?>\n<vlxdoc>\n<document>\n<table rows="6" cols="3" '
              'borderwidth="1" cellborderwidth="1">\n' + rows + "</table>\n<utext>Below the table.</utext>\n"
              "</document>\n</vlxdoc>\n")
    write(os.path.join(folder, "topics.txt"), "".join(titles))
    write(os.path.join(folder, "make.pas"), MAKE_PAS)
    os.makedirs(os.path.join(folder, "html"), exist_ok=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
