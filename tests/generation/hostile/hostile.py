#!/usr/bin/env python3
"""Hostile values in a project, and the outputs built from it.

Usage: hostile.py plant PROJECT      plants the values (bound parameters, as a file made elsewhere)
       hostile.py check OUTPUT_ROOT  checks every output under OUTPUT_ROOT

Every text the builds wrote (the site, the ePub and DOCX parts, the files of the Qt help file, the
CHM's files when extract_chmLib is present) is read, and:
- every script passes `node --check`; the data scripts (contents, search) run in a sandbox
  without setting the global INJ;
- no markup planted in a value appears as markup;
- no link or file name leaves its output ("../../escape-raw");
- no character XML cannot carry (C0 controls but TAB, LF and CR) is in a markup, XML or script
  file; XML files parse.
Prints one line per problem and exits 1 when there is any; prints what it could not check.
"""
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import xml.dom.minidom
import zipfile
import zlib

# What a project received from someone else may hold: help ids that close a script string or climb
# out of the site, markup in captions, keywords and a variable, characters XML cannot carry, a
# damaged body that also names a style the project lacks.
INJECT_ID = 'a\',globalThis.INJ=(console.log("INJECTED")),\''
CAPTION = 'Cap\'"</script><img src=x onerror=globalThis.INJ=1>\\ \x00\x07end'
KEYWORD = 'k\'"<img src=x onerror=globalThis.INJ=1>\x01'
VARIABLE = 'V\'"</script><img src=x onerror=globalThis.INJ=1>'


def plant(project):
    db = sqlite3.connect(project)
    db.execute('update topics set helpid=? where caption=?', (INJECT_ID, 'Welcome'))
    db.execute('update topics set helpid=? where caption=?', ('../../escape-raw', 'Linux notes'))
    db.execute('update topics set caption=? where caption=?', (CAPTION, 'Reference'))
    db.execute('update keywords set caption=? where caption=?', (KEYWORD, 'installation'))
    # A body cut after the header of a record: the reader stops there, keeping what came before.
    body = db.execute('select content from topicscontent where idtopics='
                      '(select idtopics from topics where caption=?)', ('Hidden notes',)).fetchone()[0]
    last = list(re.finditer(rb'-?\d+( \d+ -?\d+ \d+ \d+ \S+\r\n)', body))[-1]
    # Before the cut, a paragraph names a text style the project does not have: it reads as style 0.
    planted = b'4000' + last.group(1) + 'Planted'.encode('utf-16-le') + b'\x29\x20'
    body = body[:last.start()] + planted + body[last.start():last.end()]
    db.execute('update topicscontent set content=? where idtopics=(select idtopics from topics where caption=?)',
               (body, 'Hidden notes'))
    text = VARIABLE.encode('latin-1')
    db.execute('update libraryitemscontent set content=? where idlibraryitems in '
               '(select idlibraryitems from libraryitems where kind=5)',
               (len(text).to_bytes(4, 'little') + text,))
    db.commit()
    db.close()


if sys.argv[1] == 'plant':
    plant(sys.argv[2])
    sys.exit(0)
ROOT = sys.argv[2]
problems = []
notes = []
texts = {}  # name -> bytes

MARKUP = ('.html', '.htm', '.xhtml', '.xml', '.opf', '.ncx', '.qhp', '.qhcp', '.hhc', '.hhk', '.hhp', '.js',
          '.css', '.h', '.rels', '.txt')
XML = ('.xhtml', '.xml', '.opf', '.ncx', '.qhp', '.qhcp', '.rels')
CONTROLS = re.compile(rb'[\x00-\x08\x0b\x0c\x0e-\x1f]')
PLANTED_MARKUP = (b'<img src=x', b'<img src="x"', b'</script><img')
NODE = shutil.which('node')


def add(name, data):
    if name.lower().endswith(MARKUP):
        texts[name] = data


for folder, _, files in os.walk(ROOT):
    for leaf in files:
        path = os.path.join(folder, leaf)
        rel = os.path.relpath(path, ROOT)
        with open(path, 'rb') as f:
            data = f.read()
        low = leaf.lower()
        if low.endswith(('.epub', '.docx')):
            with zipfile.ZipFile(path) as z:
                for info in z.infolist():
                    add(rel + '!' + info.filename, z.read(info))
        elif low.endswith('.qch'):
            db = sqlite3.connect(path)
            names = dict(db.execute('select FileId, Name from FileNameTable'))
            for file_id, blob in db.execute('select Id, Data from FileDataTable where Data is not null'):
                # qCompress: a 4-byte big-endian length, then zlib.
                add(rel + '!' + names.get(file_id, str(file_id)), zlib.decompress(bytes(blob)[4:]))
            db.close()
        elif low.endswith('.chm'):
            if shutil.which('extract_chmLib'):
                out = tempfile.mkdtemp()
                subprocess.run(['extract_chmLib', path, out], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                for f2, _, l2 in os.walk(out):
                    for leaf2 in l2:
                        with open(os.path.join(f2, leaf2), 'rb') as f:
                            add(rel + '!' + os.path.relpath(os.path.join(f2, leaf2), out), f.read())
                shutil.rmtree(out)
            else:
                notes.append('extract_chmLib is missing: the CHM is not read')
        else:
            add(rel, data)

# Nothing was written next to the outputs' root.
for leaf in os.listdir(os.path.dirname(os.path.abspath(ROOT))):
    if 'escape-raw' in leaf:
        problems.append('a file left the output: ' + leaf)

SANDBOX = r'''
const vm = require('vm');
const fs = require('fs');
const box = {window: {}, document: {}, console: {log: () => { box.logged = true; }}};
box.globalThis = box;
vm.createContext(box);
vm.runInContext(fs.readFileSync(process.argv[1], 'utf8'), box, {timeout: 5000});
if (box.INJ !== undefined || box.window.INJ !== undefined || box.logged) { console.log('INJ set'); process.exit(3); }
'''

for name, data in sorted(texts.items()):
    low = name.lower()
    if CONTROLS.search(data):
        problems.append('%s: holds a control character' % name)
    for planted in PLANTED_MARKUP:
        if planted in data:
            problems.append('%s: planted markup %r appears as markup' % (name, planted))
    if b'../../escape-raw' in data or b'..%2F..%2Fescape-raw' in data:
        problems.append('%s: a link leaves the output' % name)
    if low.endswith(XML):
        try:
            xml.dom.minidom.parseString(data)
        except Exception as e:  # noqa: BLE001 - any parse error is the finding
            problems.append('%s: not well-formed XML: %s' % (name, e))
    if low.endswith('.js'):
        if not NODE:
            continue
        with tempfile.NamedTemporaryFile(suffix='.js', delete=False) as f:
            f.write(data)
            script = f.name
        check = subprocess.run([NODE, '--check', script], capture_output=True, text=True)
        if check.returncode != 0:
            problems.append('%s: node --check: %s' % (name, check.stderr.strip().splitlines()[:3]))
        elif os.path.basename(low) in ('vlx.toc.js', 'vlx.search.js'):
            run = subprocess.run([NODE, '-e', SANDBOX, script], capture_output=True, text=True)
            if run.returncode != 0:
                problems.append('%s: running it: %s %s' % (name, run.stdout.strip(), run.stderr.strip()[:200]))
        os.unlink(script)

if not NODE:
    notes.append('node is missing: scripts were not checked')
for note in notes:
    print('note: ' + note)
for problem in problems:
    print(problem)
print('%d files read, %d problems' % (len(texts), len(problems)))
sys.exit(1 if problems else 0)
