#!/usr/bin/env python3
"""Fails when an include crosses a layer the wrong way.

Usage: check_layers.py <project folder> <libraries file written by the build> [<table>]

Every library of the tree is recorded by the build as "target|folder|dependency,dependency,...". A file
belongs to the library whose folder holds it most closely; test files (*Test.cpp, *TestSupport.h) also see
what their test program links. Every include is resolved the way the compiler finds it, whatever its
spelling: a quoted include first beside the including file (so "Panel.h", "ui/Panel.h" and
"../../model/files/X.h" name the file they reach on disk), then, like an angle-bracket include, below the
include roots ("model/files/X.h" is src/model/files/X.h). The include is allowed when the library that
holds the file it reaches is the including file's own or one it depends on, directly or through others.

The table (layer_rules.txt beside this script unless given) holds the rest: inside a library with an order,
a subfolder's code may include only itself and the subfolders before it (its tests may use the whole
library to build their inputs); and a third-party library's headers may be included only in the folders
that wrap it.
"""

import os
import re
import sys

SOURCE = re.compile(r"\.(h|hpp|cpp|cc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
# Test sources, and headers that only tests include (named ...TestSupport.h).
TEST = re.compile(r"(Test\.(cpp|cc)|TestSupport\.h)$")


def read_libraries(path):
    records = []
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if not line:
            continue
        target, folder, deps = line.split("|")
        records.append((target, folder, [d for d in deps.split(",") if d]))
    return records


def read_table(path):
    """Returns ({library folder: {subfolder: level}}, [(header prefix, [folders])])."""
    orders, headers = {}, []
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        kind, _, rest = line.partition(" ")
        name, colon, value = rest.partition(":")
        if not colon or kind not in ("order", "header", "fence"):
            raise SystemExit(f"{path}:{number}: expected 'order <folder>: ...', 'header <prefix>: ...' "
                             f"or 'fence <target>: ...'")
        if kind == "fence":
            continue  # read by the build (cmake/QzrLibrary.cmake)
        if kind == "order":
            levels = [level.split() for level in value.split("<")]
            orders[name.strip()] = {sub: rank for rank, level in enumerate(levels) for sub in level}
        else:
            headers.append((name.strip(), value.split()))
    return orders, headers


def closures(records):
    direct = {}
    for target, _, deps in records:
        direct.setdefault(target, set()).update(deps)
    done = {}

    def visit(target, seen):
        if target in done:
            return done[target]
        result = {target}
        for dep in direct.get(target, ()):
            if dep not in seen:
                result |= visit(dep, seen | {dep})
        done[target] = result
        return result

    return {t: visit(t, {t}) for t in direct}


def inside(path, folder):
    return path == folder or path.startswith(folder + "/")


class Layers:
    def __init__(self, root, records, orders, headers):
        self.root = root
        self.orders = orders
        self.headers = headers
        self.closure = closures(records)
        self.by_folder = {}
        # The library (not a test program, a program's own file or a benchmark) that owns each folder.
        self.owners = {}
        for target, folder, _ in records:
            self.by_folder.setdefault(folder, []).append(target)
            if not target.endswith("_tests") and not folder.endswith((".cpp", ".cc")) and folder != "bench":
                self.owners.setdefault(folder, target)
        self.folders = sorted(self.by_folder, key=lambda f: -len(f))
        self.owner_folders = sorted(self.owners, key=lambda f: -len(f))

    def owner_of(self, path):
        """The library folder and target holding a file given by its path below the project."""
        for folder in self.owner_folders:
            if inside(path, folder):
                return folder, self.owners[folder]
        return None, None

    def allowed_for(self, rel):
        for folder in self.folders:
            if inside(rel, folder):
                targets = self.by_folder[folder]
                if not TEST.search(rel):
                    targets = [t for t in targets if not t.endswith("_tests")] or targets
                allowed = set()
                for t in targets:
                    allowed |= self.closure.get(t, {t})
                return folder, allowed
        return None, None

    def resolve(self, rel, quote, included):
        """The file below the project that an include reaches, as the compiler searches for it."""
        if quote == '"':
            beside = os.path.normpath(os.path.join(os.path.dirname(rel), included))
            if not beside.startswith("..") and os.path.isfile(os.path.join(self.root, beside)):
                return beside
        path = os.path.normpath(included)
        if path.startswith(".."):
            return None
        # The include roots name a library by its folder below src/ (the helpers of testing/ keep theirs).
        return path if path.startswith("testing/") else "src/" + path

    def check_file(self, rel):
        folder, allowed = self.allowed_for(rel)
        if folder is None:
            return []
        name = os.path.basename(rel)
        order = None if TEST.search(name) else self.orders.get(folder)
        own_sub = rel[len(folder) + 1 :].split("/")[0] if order else None
        faults = []
        text = open(os.path.join(self.root, rel), encoding="utf-8", errors="replace")
        for number, line in enumerate(text, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quote, included = m.groups()
            where = f"{rel}:{number}: includes {quote}{included}{'>' if quote == '<' else quote}"
            reached = self.resolve(rel, quote, included)
            lib_folder, target = self.owner_of(reached) if reached else (None, None)
            if target is None:
                faults += self.check_third_party(rel, included, where)
                continue
            if target not in allowed:
                faults.append(f"{where}, but {target} ({reached}) is not below this library")
                continue
            if order and lib_folder == folder:
                sub = reached[len(folder) + 1 :].split("/")[0]
                if own_sub in order and sub in order and sub != own_sub and order[sub] >= order[own_sub]:
                    faults.append(f"{where}, but {folder}/{sub} is not below {folder}/{own_sub}")
        return faults

    def check_third_party(self, rel, included, where):
        # The longest prefix that matches names the library ("GL/glu" before "GL/gl").
        matches = sorted((p for p in self.headers if included.startswith(p[0])), key=lambda p: -len(p[0]))
        if matches and not any(inside(rel, home) for home in matches[0][1]):
            return [f"{where}, but only {' '.join(matches[0][1])} may include it"]
        return []


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    root, libraries = sys.argv[1], sys.argv[2]
    table = sys.argv[3] if len(sys.argv) == 4 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                  "layer_rules.txt")
    layers = Layers(root, read_libraries(libraries), *read_table(table))
    faults = []
    for top in ("src", "testing", "bench"):
        for dirpath, dirnames, names in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(names):
                if SOURCE.search(name):
                    faults += layers.check_file(os.path.relpath(os.path.join(dirpath, name), root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) cross a layer the wrong way")
        return 1
    print("every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
