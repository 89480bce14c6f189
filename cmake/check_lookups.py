#!/usr/bin/env python3
"""Fails when a service is looked up where it is used instead of handed in by its library's installer.

Usage: check_lookups.py [<project folder>] [<list>]
       check_lookups.py [<project folder>] [<list>] --update [--moved OLD:NEW ...]
       check_lookups.py [<project folder>] [<list>] --create

A lookup is a use of the service registry's `Resolve<` or of a static `Instance()` (its declaration, its
definition and each call count alike) in a source below src/ that is not a test (*Test.cpp, *TestSupport.h,
fuzz targets). Comments and string literals do not count. They may appear:

- in a library's installer (a file named *Installer.cpp or *Installer.h), which creates the services with
  their collaborators and registers them;
- in a file that the list (lookups_allowed.txt beside this script unless given) names as a seam
  ("seam <path>: <why>"), written by hand;
- in a file that the list names with its counts ("<path> <Resolve< uses> <Instance() uses>"), each at most
  as often as listed. Those lines are the lookups still to be undone, and the list only shrinks.

The check fails when a file that is not on the list looks services up, when a listed file's count grows,
and when a listed file's count has fallen (or the file is gone) and the list still holds the old count,
so that what was undone cannot come back unnoticed.

--update writes the list anew from the tree, after lookups were removed: it keeps the seams and the
header, writes each listed file's present counts and drops the files that no longer look anything up.
It refuses, and writes nothing, when a file not on the list looks services up or a count grows: pass the
service in instead (a constructor argument from the installer). A file that only moved or was split off a
listed one (its lookups came with the code) is named with --moved OLD:NEW; NEW then shares OLD's counts
(OLD and all files moved from it together use each lookup at most as often as OLD was listed for).

--create writes a first list from the tree, and only where there is none.

After a rebase that brought another change of the list, do not merge its lines by hand: take either side
and run --update again; it writes what the tree holds, and refuses if that is more than the list allowed.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = re.compile(r"\.(h|hpp|cpp|cc)$")
TEST = re.compile(r"(Test\.(cpp|cc)|TestSupport\.h|Fuzzer\.(cc|h))$")
INSTALLER = re.compile(r"Installer\.(cpp|h)$")
RESOLVE = re.compile(r"\bResolve\s*<")
INSTANCE = re.compile(r"\bInstance\s*\(\s*\)")
KINDS = ("Resolve<", "Instance()")
HEADER = ("# Files outside the installers that still look services up, with their counts of Resolve< and of\n"
          "# Instance() (cmake/check_lookups.py checks them; its text says how to update this list, which only\n"
          "# shrinks). \"seam <path>: <why>\" lines allow a file by rule.\n")


def code_only(text):
    """The text with comments and string and character literals blanked (line breaks kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren] if open_paren >= 0 else ""
            end = text.find(")" + delimiter + '"', open_paren + 1) if open_paren >= 0 else -1
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'":
            # A digit separator (1'000) is not a character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def counts_of(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        text = code_only(source.read())
    return len(RESOLVE.findall(text)), len(INSTANCE.findall(text))


def scan(root):
    """{path below the project: (Resolve< uses, Instance() uses)} of every non-test source that has any."""
    found = {}
    for folder, dirs, files in os.walk(os.path.join(root, "src")):
        dirs.sort()
        for name in sorted(files):
            if not SOURCE.search(name) or TEST.search(name):
                continue
            full = os.path.join(folder, name)
            counts = counts_of(full)
            if any(counts):
                found[os.path.relpath(full, root).replace(os.sep, "/")] = counts
    return found


def read_list(path):
    """(seam lines {path: line}, counts {path: (resolve, instance)}); a malformed line stops the check."""
    seams, listed = {}, {}
    if not os.path.exists(path):
        return seams, listed
    with open(path, encoding="utf-8") as text:
        lines = text.readlines()
    for number, raw in enumerate(lines, 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("seam "):
            name, colon, why = line[len("seam "):].partition(":")
            if not colon or not why.strip():
                raise SystemExit(f"{path}:{number}: expected 'seam <path>: <why>'")
            seams[name.strip()] = raw.rstrip("\n")
            continue
        parts = line.split()
        if len(parts) != 3 or not parts[1].isdigit() or not parts[2].isdigit():
            raise SystemExit(f"{path}:{number}: expected '<path> <Resolve< uses> <Instance() uses>'")
        listed[parts[0]] = (int(parts[1]), int(parts[2]))
    return seams, listed


def allowed_by_rule(path, seams):
    return bool(INSTALLER.search(path)) or path in seams


def check(found, seams, listed):
    """The faults, one line each."""
    faults = []
    for path, counts in sorted(found.items()):
        if allowed_by_rule(path, seams):
            continue
        if path not in listed:
            uses = ", ".join(f"{kind} {count}x" for kind, count in zip(KINDS, counts) if count)
            faults.append(f"{path}: looks services up ({uses}) but is not on the list: hand the services in "
                          f"from the library's installer (constructor arguments)")
            continue
        for kind, now, allowed in zip(KINDS, counts, listed[path]):
            if now > allowed:
                faults.append(f"{path}: uses {kind} {now}x, the list allows {allowed}x: hand the service in "
                              f"instead of looking it up")
    for path, allowed in sorted(listed.items()):
        if allowed_by_rule(path, seams):
            faults.append(f"{path}: is allowed by rule (an installer or a seam): strike it from the list")
            continue
        now = found.get(path, (0, 0))
        for kind, count, was in zip(KINDS, now, allowed):
            if count < was:
                faults.append(f"{path}: uses {kind} {count}x, fewer than the {was}x listed: run "
                              f"'python3 cmake/check_lookups.py --update' so that the list shrinks with it")
    return faults


def update(found, seams, listed, moves):
    """The new list's lines, or (None, refusals)."""
    sources = {}
    for move in moves:
        old, colon, new = move.partition(":")
        if not colon or old not in listed:
            return None, [f"--moved {move}: expected OLD:NEW with OLD on the list"]
        sources[new] = old
    budget = dict(listed)
    refusals = []
    groups = {}
    for path, counts in found.items():
        if allowed_by_rule(path, seams):
            continue
        key = sources.get(path, path)
        if key not in budget:
            refusals.append(f"{path}: looks services up but is not on the list (the list only shrinks)")
            continue
        groups.setdefault(key, []).append(path)
    for key, paths in groups.items():
        for index, kind in enumerate(KINDS):
            total = sum(found[p][index] for p in paths)
            if total > budget[key][index]:
                refusals.append(f"{' + '.join(sorted(paths))}: {kind} {total}x, more than the {budget[key][index]}x "
                                f"listed for {key} (the list only shrinks)")
    if refusals:
        return None, refusals
    lines = [seams[s] for s in sorted(seams)]
    for path, counts in sorted(found.items()):
        if not allowed_by_rule(path, seams):
            lines.append(f"{path} {counts[0]} {counts[1]}")
    return lines, []


def main(argv):
    args = list(argv)
    moves = []
    while "--moved" in args:
        at = args.index("--moved")
        if at + 1 >= len(args):
            print(__doc__)
            return 2
        moves.append(args[at + 1])
        del args[at:at + 2]
    updating = "--update" in args
    if updating:
        args.remove("--update")
    creating = "--create" in args
    if creating:
        args.remove("--create")
    if len(args) > 2 or any(a.startswith("-") for a in args) or (moves and not updating) or (creating and updating):
        print(__doc__)
        return 2
    root = args[0] if args else os.path.dirname(HERE)
    list_path = args[1] if len(args) > 1 else os.path.join(HERE, "lookups_allowed.txt")
    found = scan(root)
    if creating and os.path.exists(list_path):
        print(f"{list_path} exists: --update shrinks it, nothing makes it grow")
        return 1
    seams, listed = read_list(list_path)
    if creating:
        listed = {p: c for p, c in found.items() if not allowed_by_rule(p, seams)}
    if updating or creating:
        lines, refusals = update(found, seams, listed, moves)
        for refusal in refusals:
            print(refusal)
        if lines is None:
            print("the list was not written")
            return 1
        with open(list_path + ".new", "w", encoding="utf-8") as out:
            out.write(HEADER + "".join(line + "\n" for line in lines))
        os.replace(list_path + ".new", list_path)
        print(f"{list_path}: {len(lines) - len(seams)} file(s) listed")
        return 0
    faults = check(found, seams, listed)
    for fault in faults:
        print(fault)
    outside = {p: c for p, c in found.items() if not allowed_by_rule(p, seams)}
    print(f"outside the installers and seams: Resolve< {sum(c[0] for c in outside.values())}x, "
          f"Instance() {sum(c[1] for c in outside.values())}x in {len(outside)} file(s)")
    if faults:
        print(f"{len(faults)} fault(s): lookups beyond the list, or a list that has not shrunk with the tree "
              f"(cmake/check_lookups.py says how to update it)")
        return 1
    print("every lookup is in an installer, a seam or on the list")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
