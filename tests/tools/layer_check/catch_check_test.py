#!/usr/bin/env python3
"""The empty catch-all check on small planted trees: handlers with a body, a reason or a narrowed
type pass; an empty catch-all fails, on one line or spread over lines, naming file and line; tests/
and build folders are not looked at."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catch_check  # noqa: E402

CLEAN = {
    'lib/a.cpp': 'void f() {\n  try {\n    g();\n  } catch (...) {\n    Log();\n  }\n}\n',
    'lib/b.cpp': 'void f() {\n  try { g(); } catch (...) {  // the caller reports it\n  }\n}\n',
    'lib/c.h': 'inline void f() {\n  try { g(); } catch (const EReadError&) {}\n}\n',
    'tests/t.cpp': 'void f() { try { g(); } catch (...) {} }\n',
    'build/asan/gen.cpp': 'void f() { try { g(); } catch (...) {} }\n',
}


def plant(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(text)


def run(root):
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        code = catch_check.main(['--root', root])
    return code, err.getvalue()


class CatchCheckTest(unittest.TestCase):
    def test_handlers_with_a_reason_pass(self):
        with tempfile.TemporaryDirectory() as root:
            plant(root, CLEAN)
            self.assertEqual(run(root), (0, ''))

    def test_an_empty_catch_all_fails_naming_file_and_line(self):
        cases = [
            ('lib/d.cpp', 'void f() {\n  try { g(); } catch (...) {}\n}\n', 2),
            ('lib/e.h', 'void f() {\n  try {\n    g();\n  } catch ( ... ) {\n  }\n}\n', 4),
        ]
        for path, text, line in cases:
            with self.subTest(path=path), tempfile.TemporaryDirectory() as root:
                plant(root, dict(CLEAN, **{path: text}))
                code, err = run(root)
                self.assertEqual(code, 1)
                self.assertEqual(err.splitlines(), [f'{path}:{line}: empty catch (...) {{}}: log it, say why, or narrow it'])


if __name__ == '__main__':
    unittest.main()
