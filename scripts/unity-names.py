#!/usr/bin/env python3
"""Lists internal-linkage functions and variables defined under one name by
several sources of one target, read from the objects of a build that
compiles every source on its own (TW_UNITY_BUILD=OFF).  In a unity batch
such names either clash or, worse, a call resolves to the other source's
overload without a word.  Exits 1 when there is any.

Usage: scripts/unity-names.py <build tree>
"""
import collections
import concurrent.futures
import glob
import os
import re
import subprocess
import sys

ANONYMOUS = '(anonymous namespace)::'


def file_scope_names(obj):
    """Names of the functions and variables the object keeps to itself."""
    out = subprocess.run(['nm', '-C', '--defined-only', obj], capture_output=True, text=True).stdout
    for line in out.splitlines():
        fields = line.split(' ', 2)
        if len(fields) < 3 or fields[1] not in ('t', 'd', 'b', 'r'):
            continue
        symbol = fields[2].split(' [clone')[0]
        if not symbol.startswith(ANONYMOUS) and not re.match(r'^[A-Za-z_]\w*(\(|$)', symbol):
            continue
        name = symbol[len(ANONYMOUS):] if symbol.startswith(ANONYMOUS) else symbol
        name = name.split('(')[0]
        # Members of a source's own classes cannot meet another source's
        # without the classes clashing first, which the compiler reports.
        if '::' in name or name.startswith(('_', 'GLOBAL')):
            continue
        # A test's printer for its own case type is found through that type
        # alone: another source's printer never answers for it.
        if name == 'PrintTo':
            continue
        yield name


def main():
    os.chdir(sys.argv[1])
    objects = collections.defaultdict(list)
    for obj in glob.glob('**/CMakeFiles/*.dir/**/*.o', recursive=True):
        objects[re.search(r'CMakeFiles/([^/]+)\.dir/', obj).group(1)].append(obj)
    # nm runs a process per object: side by side, as many as there are cores.
    every = [obj for objs in objects.values() for obj in objs]
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        names = dict(zip(every, pool.map(lambda obj: list(file_scope_names(obj)), every)))
    clashes = 0
    for target, objs in sorted(objects.items()):
        sources = collections.defaultdict(set)
        for obj in objs:
            for name in names[obj]:
                sources[name].add(os.path.basename(obj)[:-len('.o')])
        for name, where in sorted(sources.items()):
            if len(where) > 1:
                print('%s: %s is defined in %s' % (target, name, ', '.join(sorted(where))))
                clashes += 1
    return 1 if clashes else 0


if __name__ == '__main__':
    sys.exit(main())
