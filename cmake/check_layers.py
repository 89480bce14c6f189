#!/usr/bin/env python3
"""Fails when an include crosses a layer the wrong way.

Usage: check_layers.py <project folder> <layers.txt written by the build>

Every library of the tree is recorded by the build as "target|folder|dependency,dependency,...". A file
belongs to the library whose folder holds it most closely; test files (*Test.cpp, *TestSupport.h) also see what their
test program links. An include "lib/..." names the library whose folder, without its leading "src/",
is the longest prefix of the included path. The include is allowed when that library is the file's own
or one it depends on, directly or through others. Inside a library, the subfolders listed in
SUBFOLDER_ORDER keep the same discipline: a subfolder's code may include only itself and those before
it (its tests may use the whole library to build their inputs).
"""

import os
import re
import sys

# Bottom-up order of the subfolders of a library; folders on one line may not include each other.
SUBFOLDER_ORDER = {
    "src/model": [["io"], ["schema"], ["ids"], ["elements", "streaming"], ["files"], ["meshes"], ["render"], ["projects"]],
    "src/pid": [["vector"], ["repositories"], ["view"], ["controller"]],
    "src/attributes": [["custom"], ["sets"], ["changeable"], ["keys_and_sets"], ["query"], ["search"], ["tree"]],
}

SOURCE = re.compile(r"\.(h|hpp|cpp|cc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# Test sources, and headers that only tests include (named ...TestSupport.h).
TEST = re.compile(r"(Test\.(cpp|cc)|TestSupport\.h)$")


def read_layers(path):
    records = []
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if not line:
            continue
        target, folder, deps = line.split("|")
        records.append((target, folder, [d for d in deps.split(",") if d]))
    return records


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


def main():
    root, layers = sys.argv[1], sys.argv[2]
    records = read_layers(layers)
    closure = closures(records)
    # The library (not test or program) that owns each folder names the include prefix.
    owners = {}
    by_folder = {}
    for target, folder, _ in records:
        by_folder.setdefault(folder, []).append(target)
        if not target.endswith("_tests") and not folder.endswith((".cpp", ".cc")) and folder != "bench":
            owners.setdefault(folder, target)
    prefixes = sorted(((f[4:] if f.startswith("src/") else f) + "/", t) for f, t in owners.items())
    prefixes.sort(key=lambda p: -len(p[0]))
    folders = sorted(by_folder, key=lambda f: -len(f))

    def library_of_include(path):
        for prefix, target in prefixes:
            if path.startswith(prefix):
                return target
        return None

    def allowed_for(rel):
        for folder in folders:
            if rel == folder or rel.startswith(folder + "/"):
                targets = by_folder[folder]
                if not TEST.search(rel):
                    targets = [t for t in targets if not t.endswith("_tests")] or targets
                allowed = set()
                for t in targets:
                    allowed |= closure.get(t, {t})
                return folder, allowed
        return None, None

    faults = []
    for top in ("src", "testing", "bench"):
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not SOURCE.search(name):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                folder, allowed = allowed_for(rel)
                if folder is None:
                    continue
                order = None if TEST.search(name) else SUBFOLDER_ORDER.get(folder)
                own_sub = rel[len(folder) + 1 :].split("/")[0] if order else None
                for number, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    included = m.group(1)
                    target = library_of_include(included)
                    if target is None:
                        continue
                    if target not in allowed:
                        faults.append(f"{rel}:{number}: includes {included}, but {target} is not below this library")
                        continue
                    if order and included.startswith(folder[4:] + "/"):
                        sub = included[len(folder) - 3 :].split("/")[0]
                        rank = {s: i for i, level in enumerate(order) for s in level}
                        if own_sub in rank and sub in rank and sub != own_sub and rank[sub] >= rank[own_sub]:
                            faults.append(f"{rel}:{number}: includes {included}, but {folder}/{sub} is not below "
                                          f"{folder}/{own_sub}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) cross a layer the wrong way")
        return 1
    print("every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
