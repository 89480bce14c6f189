#!/usr/bin/env python3
"""Fails when an include or a link crosses a layer the wrong way.

Usage: check_layers.py <project folder> <libraries file written by the build> [<table>]

Every library of the tree is recorded by the build as "target|folder|dependency,dependency,...". A file
belongs to the library whose folder holds it most closely; test files (*Test.cpp, *TestSupport.h) and
fuzz targets (*Fuzzer.cc) also see what their test program links. Every include is resolved the way the
compiler finds it, whatever its spelling: a quoted include first beside the including file (so "Panel.h",
"ui/Panel.h" and "../../model/files/X.h" name the file they reach on disk), then, like an angle-bracket
include, below the include roots ("model/files/X.h" is src/model/files/X.h).

The table (layer_rules.txt beside this script unless given) holds the rules:

- "layers": the line of layers, bottom-up. Each library of src/ may depend only on libraries of a lower
  layer (its ui/ library also on the library itself); its tests on nothing above it, but for the tests of a
  ui/ library, which show the feature in the program's window. An include is
  allowed when the library that holds the file it reaches is the including file's own or one it depends
  on, directly or through others.
- "deviates": the design's line where "layers" departs from it, with the reason after "|"; only the
  test that compares the table with DESIGN.md reads it.
- "order": inside a library, a subfolder's code may include only itself and the subfolders before it (its
  tests may use the whole library to build their inputs). Every library with code in subfolders has an
  order that names each of them. "pending" names crossings against an order that are known and still to
  be undone; the check names each that no longer happens, so that the list only shrinks.
- each library's public_headers.txt lists the headers it offers the others; a file of another library
  (or of testing/ or bench/) may include only those, and a public header only the public headers of its
  own library. The rest are the library's own: its code, its tests and fuzz targets, and its ui/ library
  (the widgets of the same feature) with that library's tests see all of them.
- "header": the one home of a third-party library: only files in those folders may include its headers,
  and no header brings them, through its own includes however deep, into another library.
  "peer": test files and benchmarks in those folders may include the third-party headers too, to check
  our code against the library itself.
- "framework": headers of a framework that code of a kind uses wherever it is (Qt in the ui/ folders);
  "system": the standard library and the operating system. Any other header that is not the project's
  own is a fault: a third-party library without a home.
"""

import fnmatch
import os
import re
import sys

SOURCE = re.compile(r"\.(h|hpp|cpp|cc)$")
HEADER = re.compile(r"\.(h|hpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
# Test sources, headers that only tests include (named ...TestSupport.h) and fuzz targets with their headers.
TEST = re.compile(r"(Test\.(cpp|cc)|TestSupport\.h|Fuzzer\.(cc|h))$")
PUBLIC_LIST = "public_headers.txt"
# The tests of a ui/ library: they show the feature in the program's window, so they may use any library.
UI_TEST = re.compile(r"/ui/[^/]*Test\.cpp$|/ui/[^/]*TestSupport\.h$")
KINDS = ("layers", "deviates", "order", "pending", "header", "peer", "framework", "system", "generated", "fence")


def read_libraries(path):
    records = []
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if not line:
            continue
        target, folder, deps = line.split("|")
        records.append((target, folder, [d for d in deps.split(",") if d]))
    return records


class Table:
    """The rules of layer_rules.txt (see the module's text)."""

    def __init__(self, path):
        self.path = path
        self.layers = None  # [[name, ...], ...] bottom-up
        self.orders = {}  # library folder -> {subfolder: level}
        self.pending = {}  # library folder -> {(subfolder, subfolder above it): line number}
        self.publics = {}  # library folder -> [patterns], read from the library's public_headers.txt
        self.headers = []  # (prefix, [folders], line number)
        self.peers = []  # (prefix, [folders])
        self.frameworks = []  # (prefix, [folder patterns])
        self.system = []  # prefixes, or exact names ending in "="
        self.generated = {}  # include -> folder of the library that writes it
        for number, line in enumerate(open(path, encoding="utf-8"), 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            kind, _, rest = line.partition(" ")
            if kind not in KINDS:
                raise SystemExit(f"{path}:{number}: expected one of {', '.join(KINDS)}")
            if kind == "layers":
                self.layers = [[n.strip() for n in group.split(",")] for group in rest.split("<-")]
                continue
            if kind == "system":
                self.system += rest.split()
                continue
            if kind == "deviates":
                continue  # the design's line where "layers" departs from it (read by check_layers_test.py)
            name, colon, value = rest.partition(":")
            name = name.strip()
            if not colon:
                raise SystemExit(f"{path}:{number}: expected '{kind} <name>: ...'")
            if kind == "fence":
                continue  # read by the build (cmake/QzrLibrary.cmake)
            if kind == "order":
                levels = [level.split() for level in value.split("<")]
                self.orders[name] = {sub: rank for rank, level in enumerate(levels) for sub in level}
            elif kind == "pending":
                for crossing in value.split(","):
                    below, arrow, above = crossing.partition("->")
                    if not arrow:
                        raise SystemExit(f"{path}:{number}: expected 'pending <folder>: <sub> -> <sub>, ...'")
                    self.pending.setdefault(name, {})[(below.strip(), above.strip())] = number
            elif kind == "header":
                self.headers.append((name, value.split(), number))
            elif kind == "peer":
                self.peers.append((name, value.split()))
            elif kind == "framework":
                self.frameworks.append((name, value.split()))
            elif kind == "generated":
                self.generated[name] = value.strip()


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


def longest(prefixes, included):
    """The rule whose prefix matches the include most closely ("GL/glu" before "GL/gl")."""
    matches = sorted((p for p in prefixes if included.startswith(p[0])), key=lambda p: -len(p[0]))
    return matches[0] if matches else None


def is_library(target, folder):
    return not target.endswith("_tests") and not folder.endswith((".cpp", ".cc")) and folder != "bench"


class Layers:
    def __init__(self, root, records, table):
        self.root = root
        self.table = table
        self.records = records
        self.closure = closures(records)
        self.by_folder = {}
        # The library (not a test program, a program's own file or a benchmark) that owns each folder.
        self.owners = {}
        self.folder_of = {}
        for target, folder, _ in records:
            self.by_folder.setdefault(folder, []).append(target)
            if is_library(target, folder):
                self.owners.setdefault(folder, target)
                self.folder_of[target] = folder
        self.folders = sorted(self.by_folder, key=lambda f: -len(f))
        self.owner_folders = sorted(self.owners, key=lambda f: -len(f))
        self.includes = {}
        self.reach_cache = {}
        self.pending_used = set()  # (library folder, subfolder, subfolder) that still happen

    # --- where a file belongs -------------------------------------------------------------------------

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
        if included in self.table.generated:
            return None
        path = os.path.normpath(included)
        if path.startswith(".."):
            return None
        # The include roots name a library by its folder below src/ (the helpers of testing/ keep theirs).
        path = path if path.startswith("testing/") else "src/" + path
        return path if os.path.isfile(os.path.join(self.root, path)) else None

    def includes_of(self, rel):
        """[(line number, quote, spelling, file reached or None)] of a file, read once."""
        if rel not in self.includes:
            found = []
            text = open(os.path.join(self.root, rel), encoding="utf-8", errors="replace")
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if m:
                    quote, included = m.groups()
                    found.append((number, quote, included, self.resolve(rel, quote, included)))
            self.includes[rel] = found
        return self.includes[rel]

    # --- the rules on the libraries themselves ------------------------------------------------------

    def layer_of_name(self):
        return {name: rank for rank, group in enumerate(self.table.layers or []) for name in group}

    def design_layer(self, target):
        """The layer of a library of src/ (its ui/ library shares it), or None outside src/."""
        folder = self.folder_of.get(target)
        if folder is None or not folder.startswith("src/"):
            return None, None
        name = folder.split("/")[1]
        return name, self.layer_of_name().get(name)

    def design_allows(self, rel, target):
        """Whether the design's layers let a file of src/ include a file of the library `target`, whatever
        the build's links say: a library of a lower layer, the file's own library, or the library whose ui/
        library the file belongs to."""
        if not rel.startswith("src/") or not self.table.layers or UI_TEST.search(rel):
            return True
        own_name = rel.split("/")[1]
        name, rank = self.design_layer(target)
        own_rank = self.layer_of_name().get(own_name)
        if name is None or rank is None or own_rank is None or name == own_name:
            return True
        return rank < own_rank

    def check_libraries(self):
        faults = []
        if not self.table.layers:
            return [f"{self.table.path}: no 'layers' line"]
        ranks = self.layer_of_name()

        def level(target):
            """The layer of any library: a helper of testing/ stands as high as what it uses."""
            name, rank = self.design_layer(target)
            if name is not None:
                return rank
            ranks_below = [self.design_layer(t)[1] for t in self.closure.get(target, ()) if t != target]
            ranks_below = [r for r in ranks_below if r is not None]
            return max(ranks_below, default=-1)

        for target, folder, deps in self.records:
            if not folder.startswith("src/"):
                continue
            name = folder.split("/")[1]
            if name not in ranks:
                faults.append(f"{folder}: {target} is a library that the design's layers do not name")
                continue
            own = ranks[name]
            library = is_library(target, folder)
            if not library and folder.endswith("/ui"):
                continue  # UI tests drive the whole window, as a user meets the feature
            for dep in deps:
                dep_name, dep_rank = self.design_layer(dep)
                if library:
                    if dep_name is None:
                        faults.append(f"{folder}: {target} depends on {dep}, which is no library of src/")
                    elif dep_name == name and target.endswith("_ui") and dep == f"qzr_{name}":
                        continue
                    elif dep_rank is not None and dep_rank >= own:
                        faults.append(f"{folder}: {target} depends on {dep}, which the design's layers do not "
                                      f"put below it")
                    elif dep.endswith("_ui") and not target.endswith("_ui"):
                        faults.append(f"{folder}: {target} depends on {dep}: only ui/ libraries link Qt")
                elif level(dep) > own:
                    faults.append(f"{folder}: {target} depends on {dep}, which the design's layers put above it")
        return faults

    def check_pending(self):
        """A pending crossing that no longer happens is struck from the table, so none comes back."""
        faults = []
        for folder, crossings in sorted(self.table.pending.items()):
            for (below, above), number in sorted(crossings.items()):
                if (folder, below, above) not in self.pending_used:
                    faults.append(f"{self.table.path}:{number}: {folder}/{below} no longer includes "
                                  f"{folder}/{above}: strike the pending crossing")
        return faults

    def check_table(self):
        faults = []
        for prefix, homes, number in self.table.headers:
            owners = {self.owner_of(home)[1] for home in homes if home != "bench"}
            if len(owners) != 1 or None in owners:
                faults.append(f"{self.table.path}:{number}: {prefix} has its home in "
                              f"{len(owners)} libraries ({' '.join(homes)}), not in one")
        return faults

    def subfolders_with_code(self, folder):
        """The subfolders of a library's folder that hold its code (not those of other libraries)."""
        result = set()
        base = os.path.join(self.root, folder)
        for entry in sorted(os.listdir(base)):
            sub = f"{folder}/{entry}"
            if not os.path.isdir(os.path.join(base, entry)) or sub in self.owners:
                continue
            for _, _, names in os.walk(os.path.join(base, entry)):
                if any(SOURCE.search(n) for n in names):
                    result.add(entry)
                    break
        return result

    def check_orders(self):
        faults = []
        for folder, target in sorted(self.owners.items()):
            if not folder.startswith("src/"):
                continue
            subs = self.subfolders_with_code(folder)
            if not subs:
                continue
            order = self.table.orders.get(folder)
            if order is None:
                faults.append(f"{folder}: {target} has code in {' '.join(sorted(subs))} but no subfolder order")
                continue
            missing = subs - set(order)
            if missing:
                faults.append(f"{folder}: the subfolder order of {target} leaves out {' '.join(sorted(missing))}")
        return faults

    # --- public headers ---------------------------------------------------------------------------------

    def public_patterns(self, lib_folder):
        """The patterns of a library's public_headers.txt (one header a line, below the library's folder;
        "*" and "?" match within a name and across folders), or None without the file."""
        if lib_folder not in self.table.publics:
            path = os.path.join(self.root, lib_folder, PUBLIC_LIST)
            patterns = None
            if os.path.isfile(path):
                patterns = [line.split("#", 1)[0].strip() for line in open(path, encoding="utf-8")]
                patterns = [p for p in patterns if p]
            self.table.publics[lib_folder] = patterns
        return self.table.publics[lib_folder]

    @staticmethod
    def sees_private(own_folder, lib_folder):
        """Whether files of the library in `own_folder` may include the private headers of the one in
        `lib_folder`: their own library's, and the library's whose ui/ library they belong to."""
        return own_folder is not None and own_folder in (lib_folder, lib_folder + "/ui")

    def is_public(self, path, lib_folder):
        patterns = self.public_patterns(lib_folder)
        if patterns is None:
            return None
        name = path[len(lib_folder) + 1 :]
        return any(fnmatch.fnmatchcase(name, p) for p in patterns)

    def check_publics(self):
        faults = []
        for folder, target in sorted(self.owners.items()):
            if not folder.startswith("src/"):
                continue  # the helpers of testing/ are for tests alone
            if self.public_patterns(folder) is None:
                faults.append(f"{folder}: {target} marks no public headers ({folder}/{PUBLIC_LIST})")
                continue
            base = os.path.join(self.root, folder)
            known = set()
            for dirpath, _, names in os.walk(base):
                for n in names:
                    known.add(os.path.relpath(os.path.join(dirpath, n), base))
            for pattern in self.table.publics[folder]:
                if not any(fnmatch.fnmatchcase(k, pattern) for k in known):
                    faults.append(f"{folder}: the public header {pattern} of {target} does not exist")
        return faults

    # --- third-party headers -----------------------------------------------------------------------------

    def is_system(self, included):
        for entry in self.table.system:
            if entry.endswith("="):
                if included == entry[:-1]:
                    return True
            elif included.startswith(entry):
                return True
        # The C++ standard library's headers have no extension and no folder.
        return "/" not in included and "." not in included and not included.startswith("Q")

    def third_party_rule(self, included):
        """('home', prefix, homes) or ('framework', prefix, patterns) or ('system',) or None."""
        rule = longest(self.table.headers, included)
        if rule:
            return ("home", rule[0], rule[1])
        rule = longest(self.table.frameworks, included)
        if rule:
            return ("framework", rule[0], rule[1])
        if self.is_system(included):
            return ("system",)
        return None

    def in_framework(self, rel, patterns):
        for p in patterns:
            if p == "tests":
                if TEST.search(rel) or rel.startswith("testing/"):
                    return True
            elif fnmatch.fnmatchcase(rel, p + "/*") or inside(rel, p):
                return True
        return False

    def peer_allowed(self, rel, included):
        if not (TEST.search(rel) or rel.startswith("bench/")):
            return False
        rule = longest(self.table.peers, included)
        return bool(rule) and any(inside(rel, f) for f in rule[1])

    def check_third_party(self, rel, included, where):
        rule = self.third_party_rule(included)
        if rule is None:
            return [f"{where}, a third-party header that has no home in the layer rules"]
        if rule[0] == "home":
            if any(inside(rel, home) for home in rule[2]) or self.peer_allowed(rel, included):
                return []
            return [f"{where}, but only {' '.join(rule[2])} may include it"]
        if rule[0] == "framework" and not self.in_framework(rel, rule[2]):
            return [f"{where}, but only {' '.join(rule[2])} may include it"]
        return []

    def reach(self, rel, seen=()):
        """The homed third-party headers a project header brings, through its includes however deep:
        {prefix: (spelling, chain of headers)}."""
        if rel in self.reach_cache:
            return self.reach_cache[rel]
        result = {}
        if rel in seen:
            return result
        for _, _, included, reached in self.includes_of(rel):
            if reached is None:
                rule = longest(self.table.headers, included)
                if rule:
                    result.setdefault(rule[0], (included, [rel]))
            elif HEADER.search(reached):
                for prefix, (spelling, chain) in self.reach(reached, seen + (rel,)).items():
                    result.setdefault(prefix, (spelling, [rel] + chain))
        self.reach_cache[rel] = result
        return result

    # --- one file ---------------------------------------------------------------------------------------

    def check_file(self, rel):
        folder, allowed = self.allowed_for(rel)
        if folder is None:
            return []
        own_folder, own_target = self.owner_of(rel)
        name = os.path.basename(rel)
        order = None if TEST.search(name) else self.table.orders.get(folder)
        own_sub = rel[len(folder) + 1 :].split("/")[0] if order else None
        public_header = own_folder is not None and HEADER.search(rel) and self.is_public(rel, own_folder)
        faults = []
        for number, quote, included, reached in self.includes_of(rel):
            where = f"{rel}:{number}: includes {quote}{included}{'>' if quote == '<' else quote}"
            lib_folder, target = self.owner_of(reached) if reached else (None, None)
            if reached is None and included in self.table.generated:
                target = self.owner_of(self.table.generated[included])[1]
                if target not in allowed:
                    faults.append(f"{where}, but {target} (which writes it) is not below this library")
                continue
            if target is None:
                if reached is None:
                    faults += self.check_third_party(rel, included, where)
                continue
            if target not in allowed:
                faults.append(f"{where}, but {target} ({reached}) is not below this library")
                continue
            if not self.design_allows(rel, target):
                faults.append(f"{where}, but the design's layers do not put {target} below this library")
                continue
            if (not self.sees_private(own_folder, lib_folder) and HEADER.search(reached)
                    and self.is_public(reached, lib_folder) is False):
                faults.append(f"{where}, but it is not one of the public headers of {target} "
                              f"({lib_folder}/{PUBLIC_LIST})")
                continue
            if public_header and lib_folder == own_folder and self.is_public(reached, lib_folder) is False:
                faults.append(f"{where}: a public header that brings a private one of {target}")
                continue
            if order and lib_folder == folder:
                sub = reached[len(folder) + 1 :].split("/")[0]
                if own_sub in order and sub in order and sub != own_sub and order[sub] >= order[own_sub]:
                    if (own_sub, sub) in self.table.pending.get(folder, {}):
                        self.pending_used.add((folder, own_sub, sub))
                        continue
                    faults.append(f"{where}, but {folder}/{sub} is not below {folder}/{own_sub}")
                    continue
            if HEADER.search(reached):
                faults += self.check_brought(rel, own_target, where, reached)
        return faults

    def check_brought(self, rel, own_target, where, reached):
        """A header that brings a third-party header into a library that is not its home."""
        faults = []
        for prefix, (spelling, chain) in sorted(self.reach(reached).items()):
            homes = next(h for p, h, _ in self.table.headers if p == prefix)
            home_targets = {self.owner_of(h)[1] for h in homes}
            if own_target in home_targets or (own_target is None and any(inside(rel, h) for h in homes)):
                continue
            if self.peer_allowed(rel, spelling):
                continue
            faults.append(f"{where}, which brings <{spelling}> (through {' -> '.join(chain)}) outside "
                          f"its home {' '.join(homes)}")
        return faults


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    root, libraries = sys.argv[1], sys.argv[2]
    table = sys.argv[3] if len(sys.argv) == 4 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                  "layer_rules.txt")
    layers = Layers(root, read_libraries(libraries), Table(table))
    faults = layers.check_table() + layers.check_libraries() + layers.check_orders() + layers.check_publics()
    for top in ("src", "testing", "bench"):
        for dirpath, dirnames, names in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(names):
                if SOURCE.search(name):
                    faults += layers.check_file(os.path.relpath(os.path.join(dirpath, name), root))
    faults += layers.check_pending()
    for fault in faults:
        print(fault)
    if layers.pending_used:
        print(f"{len(layers.pending_used)} subfolder crossing(s) against an order are still pending: "
              + ", ".join(f"{f}/{a} -> {b}" for f, a, b in sorted(layers.pending_used)))
    if faults:
        print(f"{len(faults)} include(s) or link(s) cross a layer the wrong way")
        return 1
    print("every include and link follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
