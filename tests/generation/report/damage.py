#!/usr/bin/env python3
"""Plants damaged topic bodies in a copy of the report fixture, as a file received damaged.

Usage: damage.py PROJECT

- "Install the tool": a valid body cut after the header of its third paragraph, so the reader
  stops there; its first two paragraphs can be read.
- "Getting started": damaged-picture.zvf, a body whose picture record took random bytes, so its
  library item is not found and the report's placeholder for it saves no picture.
"""
import os
import sqlite3
import sys


def hexu(text):
    return ''.join('%02X%02X' % (ord(c) & 0xFF, ord(c) >> 8) for c in text)


def para(text):
    return '0 1 0 8 3 0\r\n' + hexu(text) + '\r\n'


whole = '-8 1 3 2\r\n' + para('Kept first paragraph.') + para('Kept second paragraph.') + para('Lost third paragraph.')
cut = whole[:whole.index(hexu('Lost third paragraph.'))]
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'damaged-picture.zvf'), 'rb') as f:
    picture = f.read()
db = sqlite3.connect(sys.argv[1])
for caption, body in (('Install the tool', cut.encode('latin-1')), ('Getting started', picture)):
    changed = db.execute('update topicscontent set content=? where idtopics='
                         '(select idtopics from topics where caption=?)', (body, caption)).rowcount
    if changed != 1:
        sys.exit('no body for ' + caption)
db.commit()
