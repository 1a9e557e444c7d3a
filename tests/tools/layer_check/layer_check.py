#!/usr/bin/env python3
"""Checks that each layer includes only headers of layers it links, and that the layer table of
ARCHITECTURE.md lists the layers lowest first as the link graph has them.

The map is written by CMake at configure time: one line per target,
"name<TAB>kind<TAB>folder<TAB>dep,dep,...<TAB>source,source,...<TAB>door,door,..." (folders and
sources absolute; kind "layer" for a library others link, "program" for a test or tool, whose own
files no one includes). A layer's door, when it names one, lists the only headers (patterns relative
to its folder) that the other layers may include; test and tool programs, and the code under tests/
and bench/, may include any. Includes that are still to move behind a door are listed in the
pending file, one "includer included" pair a line; a listed pair that is gone fails too, so the list
only shrinks."""

import argparse
import fnmatch
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_map(path):
    targets = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line:
                continue
            name, kind, folder, deps, sources, door = (line.split('\t') + ['', '', '', '', ''])[:6]
            targets[name] = {
                'kind': kind,
                'folder': os.path.normpath(folder),
                'deps': [d for d in deps.split(',') if d],
                'sources': [os.path.normpath(os.path.join(folder, s)) for s in sources.split(',') if s],
                'door': [d for d in door.split(',') if d],
            }
    for t in targets.values():
        t['deps'] = [d for d in t['deps'] if d in targets]
    return targets


def closures(targets):
    memo = {}

    def visit(name, stack):
        if name in memo:
            return memo[name]
        reach = {name}
        for d in targets[name]['deps']:
            if d not in stack:
                reach |= visit(d, stack | {name})
        memo[name] = reach
        return reach

    for name in targets:
        visit(name, frozenset())
    return memo


class Owners:
    """Which targets a file belongs to: its own target for a listed source; for a header, the
    targets of the source with its name, else of the sources in its folder, else the targets whose
    CMake folder is its nearest folder."""

    def __init__(self, targets):
        self.by_source = {}
        self.by_dir = {}
        self.by_folder = {}
        self.programs = {}
        for name, t in targets.items():
            if t['kind'] != 'layer':
                for s in t['sources']:
                    self.programs.setdefault(s, set()).add(name)
                continue
            for s in t['sources']:
                self.by_source.setdefault(s, set()).add(name)
                self.by_dir.setdefault(os.path.dirname(s), set()).add(name)
            self.by_folder.setdefault(t['folder'], set()).add(name)

    def of(self, path):
        """The layers a file belongs to (empty for a file of no layer)."""
        if path in self.by_source:
            return self.by_source[path]
        stem = os.path.splitext(path)[0]
        for ext in ('.cpp', '.cc'):
            if stem + ext in self.by_source:
                return self.by_source[stem + ext]
        folder = os.path.dirname(path)
        if folder in self.by_dir:
            return self.by_dir[folder]
        if path in self.programs:
            return set()
        while True:
            if folder in self.by_folder:
                return self.by_folder[folder]
            parent = os.path.dirname(folder)
            if parent == folder:
                return set()
            folder = parent


def resolve(root, includer, name):
    for base in (root, os.path.dirname(includer)):
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path):
            return path
    return None


def with_headers(sources):
    """The sources and the headers in their folders."""
    files = set(sources)
    for folder in {os.path.dirname(s) for s in sources}:
        for entry in os.listdir(folder):
            if entry.endswith(('.h', '.hpp', '.inc')):
                files.add(os.path.join(folder, entry))
    return files


def includes(root, path):
    """(line number, name as written, file) of each include of ours in a file."""
    with open(path, encoding='utf-8', errors='replace') as f:
        lines = f.readlines()
    for number, line in enumerate(lines, 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        target = resolve(root, path, m.group(1))
        if target is not None:
            yield number, m.group(1), target


def check_includes(root, targets):
    reach = closures(targets)
    owners = Owners(targets)
    files = with_headers(set(owners.by_source) | set(owners.programs))
    errors = []
    for path in sorted(files):
        mine = owners.by_source.get(path, set()) | owners.programs.get(path, set()) or owners.of(path)
        if not mine:
            continue
        listed = path in owners.by_source or path in owners.programs
        for number, name, target in includes(root, path):
            theirs = owners.of(target)
            if not theirs:
                continue
            # Each target that builds a source must link the included layer; a header passes when
            # one of its owners does.
            linked = [t for t in sorted(mine) if theirs & reach[t]]
            bad = [t for t in sorted(mine) if not theirs & reach[t]]
            if (listed and bad) or not linked:
                errors.append('%s:%d: %s includes "%s" of %s, which it does not link' % (
                    os.path.relpath(path, root), number, ', '.join(bad), name,
                    ', '.join(sorted(theirs))))
    return errors


def read_pending(path):
    """The pending pairs of a file: (includer, included) -> line number; '#' starts a comment."""
    pending = {}
    if not path:
        return pending
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            words = line.split('#', 1)[0].split()
            if len(words) == 2:
                pending[tuple(words)] = number
    return pending


def check_doors(root, targets, pending_path):
    """Files of other layers include only the door headers of a layer that names a door."""
    owners = Owners(targets)
    doors = {name: t for name, t in targets.items() if t['kind'] == 'layer' and t['door']}
    if not doors:
        return []
    exempt = tuple(os.path.join(root, d) + os.sep for d in ('tests', 'bench'))
    pending = read_pending(pending_path)
    seen = set()
    errors = []
    for path in sorted(with_headers(set(owners.by_source))):
        if path.startswith(exempt) or path in owners.programs:
            continue
        mine = owners.of(path)
        if not mine:
            continue
        for number, included, target in includes(root, path):
            for name in sorted(owners.of(target) & set(doors)):
                if name in mine:
                    continue
                inner = os.path.relpath(target, doors[name]['folder'])
                if any(fnmatch.fnmatch(inner, d) for d in doors[name]['door']):
                    continue
                pair = (os.path.relpath(path, root), os.path.relpath(target, root))
                if pair in pending:
                    seen.add(pair)
                    continue
                errors.append('%s:%d: includes "%s", which is not in the door of %s' % (
                    pair[0], number, included, name))
    for pair, number in sorted(pending.items(), key=lambda kv: kv[1]):
        if pair not in seen:
            errors.append('%s:%d: %s no longer includes %s: remove the line' % (
                os.path.relpath(pending_path, root), number, pair[0], pair[1]))
    return errors


def read_forbidden(rules):
    """"folder=folder,folder" rules: (folder, [folders it may not include])."""
    result = []
    for rule in rules or []:
        folder, _, banned = rule.partition('=')
        result.append((folder.strip('/'), [b.strip('/') for b in banned.split(',') if b]))
    return result


def check_forbidden(root, targets, rules):
    """Files below a folder include no header below the folders its rule bans, even where the
    link graph reaches them (the window reaches the data client only through the controllers)."""
    owners = Owners(targets)
    errors = []
    for folder, banned in read_forbidden(rules):
        inside = os.path.join(root, folder) + os.sep
        for path in sorted(p for p in with_headers(set(owners.by_source)) if p.startswith(inside)):
            for number, included, target in includes(root, path):
                for b in banned:
                    if target.startswith(os.path.join(root, b) + os.sep):
                        errors.append('%s:%d: includes "%s": %s/ includes nothing of %s/' % (
                            os.path.relpath(path, root), number, included, folder, b))
                        break
    return errors


def table_rows(text):
    rows = []
    inside = False
    for line in text.splitlines():
        if line.startswith('| folder | library |'):
            inside = True
            continue
        if inside:
            if not line.startswith('|'):
                break
            cells = [c.strip() for c in line.strip().strip('|').split('|')]
            if set(cells[0]) <= set('-'):
                continue
            rows.append(cells)
    return rows


def ticks(cell):
    return [t.rstrip('/') for t in re.findall(r'`([^`]+)`', cell)]


def check_table(root, targets, architecture):
    with open(architecture, encoding='utf-8') as f:
        rows = table_rows(f.read())
    errors = []
    if not rows:
        return ['%s: no layer table' % architecture]
    row_of = {}
    folder_of = {}
    for index, cells in enumerate(rows):
        folder = ticks(cells[0])[0] if ticks(cells[0]) else cells[0]
        if not os.path.isdir(os.path.join(root, folder)):
            errors.append('layer table: folder %s does not exist' % folder)
        for lib in ticks(cells[1]) if len(cells) > 1 else []:
            if lib in targets:
                row_of[lib] = index
                folder_of[lib] = folder
    tests = os.path.join(os.path.normpath(root), 'tests')
    for name, t in sorted(targets.items()):
        if t['kind'] != 'layer' or t['folder'].startswith(tests):
            continue
        if name not in row_of:
            errors.append('layer table: %s (%s) is missing' % (name, os.path.relpath(t['folder'], root)))
    for lib, index in sorted(row_of.items(), key=lambda kv: kv[1]):
        deps = targets[lib]['deps']
        for d in deps:
            if d not in row_of:
                continue
            if row_of[d] > index:
                errors.append('layer table: %s is listed before %s, which it links' % (lib, d))
        cells = rows[index]
        named = set(ticks(cells[3])) if len(cells) > 3 else set()
        dep_folders = {folder_of[d] for d in deps if d in folder_of}
        for n in sorted(named - dep_folders):
            errors.append('layer table: %s may use %s, but does not link it' % (lib, n))
        through = set()
        for d in deps:
            if d in folder_of and folder_of[d] in named:
                through |= closure_of(targets, d)
        for d in deps:
            if d in folder_of and folder_of[d] not in named and d not in through:
                errors.append('layer table: %s links %s (%s), which its row does not name' % (lib, d, folder_of[d]))
    return errors


def closure_of(targets, name):
    seen = set()
    todo = [name]
    while todo:
        n = todo.pop()
        if n in seen:
            continue
        seen.add(n)
        todo += targets[n]['deps']
    return seen


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    parser.add_argument('--map', required=True)
    parser.add_argument('--architecture')
    parser.add_argument('--door-pending')
    parser.add_argument('--forbid', action='append', help='folder=folder,folder: includes the folder may not make')
    args = parser.parse_args(argv)
    root = os.path.normpath(os.path.abspath(args.root))
    targets = read_map(args.map)
    errors = check_includes(root, targets)
    errors += check_doors(root, targets, args.door_pending and os.path.abspath(args.door_pending))
    errors += check_forbidden(root, targets, args.forbid)
    if args.architecture:
        errors += check_table(root, targets, args.architecture)
    for e in errors:
        print(e)
    if errors:
        print('%d layer error(s)' % len(errors))
        return 1
    print('layers: %d targets, no upward include' % len(targets))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
