#!/usr/bin/env python3
"""The include graph between the source tree's top folders, and its cycles.

Reads every C and C++ file of the library's and its tools' folders, takes each
#include "a/b.h" whose first part names one of those folders (and each bare #include "b.h"
that is not beside the file but at the top of one folder, as "RukHTCom.h" of api/), and
prints one line per folder: the folders it includes. A folder that includes itself is not
an edge. Exits 1 and prints each cycle when the folders include each other round a loop.

  python3 scripts/folder_includes.py            # the graph, exit 0 when it has no cycle
  python3 scripts/folder_includes.py --dot      # the same as a Graphviz digraph
"""
import os
import re
import sys

FOLDERS = ["api", "cli", "installer", "jobs", "platform", "protocol", "serial", "settings", "sim",
           "store", "transfer", "ui", "xlsbook"]
SOURCE_ENDINGS = (".c", ".cc", ".cpp", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def included_folder(root, folders, where, included):
    """The folder an #include "..." written in the folder `where` reaches, or None."""
    if "/" in included:
        return included.split("/", 1)[0]
    if os.path.exists(os.path.join(where, included)):
        return None
    holders = [f for f in folders if os.path.exists(os.path.join(root, f, included))]
    return holders[0] if len(holders) == 1 else None


def folder_graph(root, folders):
    edges = {f: {} for f in folders}  # folder -> {included folder: first file that does it}
    for folder in folders:
        for where, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(where, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    text = source.read()
                for included in INCLUDE.findall(text):
                    head = included_folder(root, folders, where, included)
                    if head in edges and head != folder:
                        edges[folder].setdefault(head, os.path.relpath(path, root))
    return edges


def cycles(edges):
    """Every elementary cycle once, each starting at its smallest folder name."""
    found = []

    def walk(start, node, path):
        for nxt in sorted(edges[node]):
            if nxt == start:
                found.append(path + [start])
            elif nxt > start and nxt not in path:
                walk(start, nxt, path + [nxt])

    for start in sorted(edges):
        walk(start, start, [start])
    return found


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    edges = folder_graph(root, FOLDERS)
    if "--dot" in argv:
        print("digraph folders {")
        for folder in sorted(edges):
            for included in sorted(edges[folder]):
                print(f'  "{folder}" -> "{included}";')
        print("}")
    else:
        for folder in sorted(edges):
            print(f"{folder}: {' '.join(sorted(edges[folder])) or '-'}")
    loops = cycles(edges)
    for loop in loops:
        steps = [f"{a} -> {b} ({edges[a][b]})" for a, b in zip(loop, loop[1:])]
        print("cycle: " + ", ".join(steps), file=sys.stderr)
    print(f"{len(loops)} cycles", file=sys.stderr)
    return 1 if loops else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
