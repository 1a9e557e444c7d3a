#!/usr/bin/env python3
"""Joins the corpus's topic pages (html/N.html from our HTML writer, html/style.css) into one HTML
file for a PDF printer, laid out as our PDF build: A4, a cover, a table of contents, chapters on a
new page, page numbers in the footer. Topic links go to the topics' headings, web links stay, and
the picture comes back where our writer leaves its paragraph empty (it writes no picture files
when no build runs).

usage: assemble.py folder output.html"""
import html
import os
import re
import sys


def main():
    folder, output = sys.argv[1], sys.argv[2]
    titles = [line.rstrip("\n").split(" ", 1) for line in open(os.path.join(folder, "topics.txt"), encoding="utf-8")]
    ids = [line.strip() for line in open(os.path.join(folder, "html/ids.txt"), encoding="utf-8") if line.strip()]
    css = open(os.path.join(folder, "html/style.css"), encoding="utf-8").read()
    css += ("\n@page { size: A4; margin: 21mm; @bottom-center { content: \"Page \" counter(page) \" of \" "
            "counter(pages); font: 9pt Arial; } }\nh1 { font: bold 24pt Arial; page-break-before: always; }\n"
            "h2 { font: bold 20pt Arial; }\n.toc a { display: block; }\n.toc a::after { content: leader('.') "
            "target-counter(attr(href), page); }\n")
    picture = '<img src="%s" width="160" height="96" alt="diagram">' % os.path.join(os.path.abspath(folder),
                                                                                 "picture.png")

    def link(match):
        kind, first = match.group(1), match.group(2)
        if kind == "topiclink" and first in ids:
            return 'href="#t%d"' % ids.index(first)
        return 'href="%s"' % html.escape(first)

    parts = ['<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Report Bench Guide</title><style>', css,
             '</style></head><body>\n<p style="font: bold 28pt Arial; text-align: center">Report Bench Guide</p>\n',
             '<h1>Table of contents</h1>\n<div class="toc">']
    for i, (index, title) in enumerate(titles):
        parts.append('<a href="#t%d" style="margin-left: %dpx">%s</a>' % (i, 0 if index == "0" else 20,
                                                                        html.escape(title)))
    parts.append("</div>\n")
    for i, (index, title) in enumerate(titles):
        body = open(os.path.join(folder, "html/%05d.html" % i), encoding="utf-8").read()
        body = re.sub(r'href="(topiclink|urltopic),([^,"]*)[^"]*"', link, body)
        body = body.replace("<p>The diagram: </p>\n<p></p>", "<p>The diagram: " + picture + "</p>", 1)
        body = body.replace("<p>The diagram: </p>", "<p>The diagram: " + picture + "</p>", 1)
        tag = "h1" if index == "0" else "h2"
        parts.append('<%s id="t%d">%s</%s>\n%s\n' % (tag, i, html.escape(title), tag, body))
    parts.append("</body></html>\n")
    with open(output, "w", encoding="utf-8") as f:
        f.write("".join(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
