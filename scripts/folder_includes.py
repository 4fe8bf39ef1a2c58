#!/usr/bin/env python3
"""The include graph between the source tree's top folders, checked against its layering.

Reads every C and C++ file of the library's and its tools' folders, takes each
#include "a/b.h" whose first part names one of those folders (and each bare #include "b.h"
that is not beside the file but at the top of one folder, as "RukHTCom.h" of include/), and
prints one line per folder: the folders it includes. A folder that includes itself is not
an edge. Exits 1 and says why when
  - a folder includes one that its layer may not use (LAYERS below: each folder's allowed
    folders; a folder missing from it may use nothing),
  - the folders include each other round a loop,
  - a product folder reaches test code: an #include of a file below tests/, or a CMakeLists.txt
    of the product that names a file below tests/ (what ships is built from the product's
    folders only).

  python3 scripts/folder_includes.py            # the graph, exit 0 when it keeps the layering
  python3 scripts/folder_includes.py --dot      # the same as a Graphviz digraph
"""
import os
import re
import sys

FOLDERS = ["cli", "console", "gui", "huduty", "include", "jobs", "library", "platform", "protocol",
           "serial", "serve", "settings", "sim", "store", "transfer", "ui", "xlsbook"]
SOURCE_ENDINGS = (".c", ".cc", ".cpp", ".h", ".hpp")

# What each folder may include, from the bottom up. The core of the library (serial up to ui)
# sees the machine through platform/ only; the dialog back ends in gui/ realise ui/'s
# interface; the programs (cli/, serve/ and their console/) use the library through its header
# only, with the operating system's services of platform/; the simulated terminal shares
# nothing with the library but the program installer's codec (and with rukht the translations
# of the programs' words, console/translation.h).
CORE = ["include", "platform"]
LAYERS = {
    "include": [],
    "platform": [],
    "xlsbook": ["platform"],
    "huduty": ["platform"],
    "serial": CORE,
    "protocol": CORE + ["serial"],
    "settings": CORE,
    "store": CORE + ["protocol", "settings", "xlsbook"],
    "transfer": CORE + ["huduty", "protocol", "serial", "settings", "store"],
    "jobs": CORE + ["protocol", "settings", "store", "transfer"],
    "ui": CORE + ["jobs", "protocol", "settings", "store", "transfer"],
    "gui": ["platform", "ui"],
    "library": CORE,
    "console": CORE,
    # settings/: the named choice values, until the programs take them from the header.
    "serve": CORE + ["console", "settings"],
    "cli": CORE + ["console", "serve", "settings"],
    # The simulated terminal: the installer's codec, and the programs' translations (console/).
    "sim": ["console", "huduty"],
}
PRODUCT_CMAKE = re.compile(r"tests/")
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


def layering_faults(edges):
    """Each include of a folder its layer may not use, with the first file that makes it."""
    return [f"{folder} includes {used} ({where}), which its layer may not use"
            for folder in sorted(edges) for used, where in sorted(edges[folder].items())
            if used not in LAYERS.get(folder, [])]


def test_code_faults(root, folders):
    """Product files that reach test code: includes of files below tests/, CMake lists naming
    them."""
    faults = []
    tests = os.path.join(root, "tests")
    for folder in folders:
        for where, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                path = os.path.join(where, name)
                relative = os.path.relpath(path, root)
                if name == "CMakeLists.txt":
                    with open(path, encoding="utf-8", errors="replace") as listing:
                        for number, line in enumerate(listing, 1):
                            if PRODUCT_CMAKE.search(line.split("#", 1)[0]):
                                faults.append(f"{relative}:{number} builds test code into the product")
                    continue
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                with open(path, encoding="utf-8", errors="replace") as source:
                    text = source.read()
                for included in INCLUDE.findall(text):
                    if os.path.exists(os.path.join(where, included)) or os.path.exists(os.path.join(root, included)):
                        continue
                    if os.path.exists(os.path.join(tests, included)):
                        faults.append(f"{relative} includes test code: {included}")
    return faults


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
    faults = layering_faults(edges) + test_code_faults(root, FOLDERS)
    for fault in faults:
        print(fault, file=sys.stderr)
    print(f"{len(loops)} cycles, {len(faults)} faults", file=sys.stderr)
    return 1 if loops or faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
