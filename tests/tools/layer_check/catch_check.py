#!/usr/bin/env python3
"""Rejects an empty catch-all, `catch (...) {}`, in the sources outside tests/: a handler that
takes every exception says why, logs it, or is narrowed to the exception it expects."""

import argparse
import os
import re
import sys

EMPTY_CATCH_ALL = re.compile(r'catch\s*\(\s*\.\.\.\s*\)\s*\{\s*\}')
SOURCE_ENDINGS = ('.cpp', '.cc', '.h', '.hpp')
SKIPPED_TOP = ('tests', '.git')


def find_empty_catch_alls(root):
    """(path from root, line) of every empty catch-all outside tests/ and build folders."""
    found = []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if rel == '.':
            dirs[:] = [d for d in dirs if d not in SKIPPED_TOP and not d.startswith('build')]
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8', errors='replace') as f:
                text = f.read()
            for m in EMPTY_CATCH_ALL.finditer(text):
                found.append((os.path.relpath(path, root), text.count('\n', 0, m.start()) + 1))
    return sorted(found)


def main(argv=None):
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    args = parser.parse_args(argv)
    found = find_empty_catch_alls(args.root)
    for path, line in found:
        print(f'{path}:{line}: empty catch (...) {{}}: log it, say why, or narrow it', file=sys.stderr)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
