#!/usr/bin/env python3
"""The layer check on small planted trees: a clean tree passes; an upward include, an include of a
layer linked by no dependency, an include past a layer's door, and a layer table out of link order
fail, naming the fault; so does an include a folder's rule bans although the links reach it."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layer_check  # noqa: E402

TABLE = """# Architecture

| folder | library | what it holds | may use |
|---|---|---|---|
%s

Text after the table.
"""


class Tree:
    """low <- mid <- high, and side <- high; tests/t is a test program linking mid. low's door is
    a.h and pub/."""

    def __init__(self, root):
        self.root = root
        self.files = {
            'low/a.h': '#pragma once\n#include <vector>\n',
            'low/a.cpp': '#include "low/a.h"\n#include "low/inner.h"\n',
            'low/inner.h': '#pragma once\n',
            'low/pub/p.h': '#pragma once\n#include "low/inner.h"\n',
            'mid/b.h': '#pragma once\n#include "low/a.h"\n',
            'mid/b.cpp': '#include "mid/b.h"\n',
            'mid/only_header.h': '#pragma once\n',
            'side/s.h': '#pragma once\n',
            'side/s.cpp': '#include "side/s.h"\n',
            'high/c.h': '#pragma once\n#include "mid/b.h"\n#include "side/s.h"\n',
            'high/c.cpp': '#include "high/c.h"\n#include "generated/version.h"\n',
            'tests/t/fixture.h': '#pragma once\n#include "mid/b.h"\n',
            'tests/t/t_test.cpp': '#include "fixture.h"\n#include "low/a.h"\n',
        }
        self.map = [
            ('vlx_low', 'layer', 'low', [], ['a.cpp'], ['a.h', 'pub/*.h']),
            ('vlx_mid', 'layer', 'mid', ['vlx_low', 'Qt6::Core'], ['b.cpp']),
            ('vlx_side', 'layer', 'side', [], ['s.cpp']),
            ('vlx_high', 'layer', 'high', ['vlx_mid', 'vlx_side'], ['c.cpp']),
            ('test_t', 'program', 'tests/t', ['vlx_mid'], ['t_test.cpp']),
        ]
        self.pending = []
        self.rows = [
            '| `low` | `vlx_low` | the base | Qt Core |',
            '| `mid` | `vlx_mid` | the middle | `low` |',
            '| `side` | `vlx_side` | beside | — |',
            '| `high` | `vlx_high`, `high_program` | the top | `mid`, `side` |',
            '| `tests/` | — | tests | — |',
        ]

    def write(self):
        for name, text in self.files.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write(text)
        with open(os.path.join(self.root, 'layers.tsv'), 'w') as f:
            for name, kind, folder, deps, sources, *door in self.map:
                f.write('%s\t%s\t%s\t%s\t%s\t%s\n' % (name, kind, os.path.join(self.root, folder), ','.join(deps),
                                                      ','.join(sources), ','.join(door[0] if door else [])))
        with open(os.path.join(self.root, 'pending.txt'), 'w') as f:
            f.write('# pending\n' + ''.join('%s %s\n' % pair for pair in self.pending))
        with open(os.path.join(self.root, 'ARCHITECTURE.md'), 'w') as f:
            f.write(TABLE % '\n'.join(self.rows))

    def run(self, forbid=()):
        self.write()
        out = io.StringIO()
        extra = [a for rule in forbid for a in ('--forbid', rule)]
        with contextlib.redirect_stdout(out):
            code = layer_check.main(['--root', self.root, '--map', os.path.join(self.root, 'layers.tsv'),
                                     '--architecture', os.path.join(self.root, 'ARCHITECTURE.md'),
                                     '--door-pending', os.path.join(self.root, 'pending.txt')] + extra)
        return code, out.getvalue()


class LayerCheckTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tree = Tree(self.dir.name)

    def tearDown(self):
        self.dir.cleanup()

    def test_clean_tree_passes(self):
        code, out = self.tree.run()
        self.assertEqual(code, 0, out)

    def test_planted_includes_fail_naming_file_line_and_layers(self):
        cases = [
            # An upward include in a header and in a source.
            ('low/a.h', '#include "high/c.h"\n', 'low/a.h:3: vlx_low includes "high/c.h" of vlx_high'),
            ('mid/b.cpp', '#include "high/c.h"\n', 'mid/b.cpp:2: vlx_mid includes "high/c.h" of vlx_high'),
            # A sibling layer reached by no dependency, and a header without a source of its own.
            ('mid/only_header.h', '#include "side/s.h"\n', 'mid/only_header.h:2: vlx_mid includes "side/s.h" of vlx_side'),
            # A test program includes only what its dependencies link.
            ('tests/t/t_test.cpp', '#include "high/c.h"\n', 'tests/t/t_test.cpp:3: test_t includes "high/c.h" of vlx_high'),
        ]
        for path, line, message in cases:
            with self.subTest(path=path):
                tree = Tree(self.dir.name)
                tree.files[path] += line
                code, out = tree.run()
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)
                self.assertIn('1 layer error(s)', out)

    def test_includes_past_a_door_fail_unless_pending(self):
        inner = '#include "low/inner.h"\n'
        cases = [
            # The layer itself, a test program, and a header of the door pass.
            ('low/pub/p.h', inner, [], None),
            ('tests/t/t_test.cpp', inner, [], None),
            ('high/c.cpp', '#include "low/pub/p.h"\n', [], None),
            # A header behind the door fails in a source and in a header of another layer.
            ('high/c.cpp', inner, [], 'high/c.cpp:3: includes "low/inner.h", which is not in the door of vlx_low'),
            ('mid/b.h', inner, [], 'mid/b.h:3: includes "low/inner.h", which is not in the door of vlx_low'),
            # A pending include passes; a pending one that is gone fails.
            ('high/c.cpp', inner, [('high/c.cpp', 'low/inner.h')], None),
            ('high/c.cpp', '', [('high/c.cpp', 'low/inner.h')],
             'pending.txt:2: high/c.cpp no longer includes low/inner.h: remove the line'),
        ]
        for path, line, pending, message in cases:
            with self.subTest(path=path, line=line, pending=pending):
                tree = Tree(self.dir.name)
                tree.files[path] += line
                tree.pending = pending
                code, out = tree.run()
                if message is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(message, out)
                    self.assertIn('1 layer error(s)', out)

    def test_a_banned_folder_fails_though_the_links_reach_it(self):
        # high links mid, which links low: only the rule refuses high's include of low.
        cases = [
            ('high/c.cpp', '#include "low/a.h"\n', 'high/c.cpp:3: includes "low/a.h": high/ includes nothing of low/'),
            ('high/c.h', '#include "low/pub/p.h"\n',
             'high/c.h:4: includes "low/pub/p.h": high/ includes nothing of low/pub/'),
            ('mid/b.cpp', '#include "low/a.h"\n', None),
        ]
        for path, line, message in cases:
            with self.subTest(path=path, line=line):
                tree = Tree(self.dir.name)
                tree.files[path] += line
                code, out = tree.run(forbid=['high=low/pub,low'] if 'pub' in line else ['high=low'])
                if message is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(message, out)
                    self.assertIn('1 layer error(s)', out)

    def test_layer_table_must_follow_the_link_graph(self):
        cases = [
            (lambda rows: rows.insert(0, rows.pop(1)), 'vlx_mid is listed before vlx_low, which it links'),
            (lambda rows: rows.pop(2), 'vlx_side (side) is missing'),
            (lambda rows: rows.append('| `gone` | — | a folder that went | — |'), 'folder gone does not exist'),
            (lambda rows: rows.__setitem__(1, '| `mid` | `vlx_mid` | the middle | `low`, `side` |'),
             'vlx_mid may use side, but does not link it'),
            (lambda rows: rows.__setitem__(3, '| `high` | `vlx_high` | the top | `mid` |'),
             'vlx_high links vlx_side (side), which its row does not name'),
        ]
        for change, message in cases:
            with self.subTest(message=message):
                tree = Tree(self.dir.name)
                change(tree.rows)
                code, out = tree.run()
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)

    def test_a_dependency_reached_through_a_named_layer_need_not_be_named(self):
        self.tree.map[3] = ('vlx_high', 'layer', 'high', ['vlx_mid', 'vlx_low', 'vlx_side'], ['c.cpp'])
        code, out = self.tree.run()
        self.assertEqual(code, 0, out)


if __name__ == '__main__':
    unittest.main()
