#!/usr/bin/env python3
"""Writes the typed accessors of the localised terms and the compiled-in term table from Terms.txt.

Terms.txt holds, after a line "@languages Name Code Name Code ...", sections "[Area]" (an empty area for
the keys without one) of lines "Name<TAB>Text in the first language<TAB>Text in the second ...". A term's
key is the area, "/" and the name. An empty text is a missing translation; "---" is an empty text.

usage: generate_terms.py Terms.txt OUT_DIR
"""
import pathlib
import sys

MAX_PROPERTY = 50


def fail(path, number, message):
    sys.exit(f"{path}:{number}: {message}")


def read(path):
    languages = []
    areas = []  # [(area, [(name, [texts])])]
    seen = set()
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.rstrip("\r")
        if not line.strip() or line.startswith("#"):
            continue
        if line.startswith("@languages"):
            parts = line.split()[1:]
            if len(parts) < 2 or len(parts) % 2:
                fail(path, number, "@languages needs pairs of name and code")
            languages = [(parts[i], parts[i + 1]) for i in range(0, len(parts), 2)]
            continue
        if line.startswith("["):
            if not line.endswith("]"):
                fail(path, number, "an area line ends with ]")
            areas.append((line[1:-1], []))
            continue
        if not languages or not areas:
            fail(path, number, "a term before @languages or before its [area]")
        fields = line.split("\t")
        name = fields[0]
        texts = fields[1:]
        if len(texts) > len(languages):
            fail(path, number, f"more texts than the {len(languages)} languages")
        texts += [""] * (len(languages) - len(texts))
        if not texts[0]:
            fail(path, number, f"{name} has no text in {languages[0][0]}")
        area = areas[-1][0]
        key = f"{area}/{name}" if area else name
        if key in seen:
            fail(path, number, f"{key} is given twice")
        seen.add(key)
        areas[-1][1].append((name, texts))
    return languages, areas


def c_string(text):
    out = ['"']
    for ch in text:
        if ch in '\\"':
            out.append("\\" + ch)
        elif ch == "\n":
            out.append("\\n")
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def identifier(name):
    return name[:MAX_PROPERTY]


def main():
    source, out_dir = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    languages, areas = read(source)
    out_dir.mkdir(parents=True, exist_ok=True)

    header = [
        "// Written by generate_terms.py from Terms.txt; edit that file instead.",
        "#pragma once",
        "",
        "#include <string>",
        "",
        "namespace qzr::shell {",
        "",
        "// The text of every term of the program in the current language, one accessor per term key.",
        "struct ScriptLocalization {",
    ]
    body = [
        "// Written by generate_terms.py from Terms.txt; edit that file instead.",
        '#include "shell/localization/ScriptLocalization.h"',
        "",
        '#include "shell/localization/TranslationManager.h"',
        "",
        "namespace qzr::shell {",
        "",
    ]
    classes = set()
    for area, terms in areas:
        scope = "ScriptLocalization::"
        indent = "    "
        if area:
            cls = area.replace("/", "_")
            if cls in classes:
                sys.exit(f"{source}: the area {area} is given twice")
            classes.add(cls)
            header.append(f"    struct {cls} {{")
            scope += cls + "::"
            indent = "        "
        names = set()
        for name, _ in terms:
            prop = identifier(name)
            if prop in names:
                sys.exit(f"{source}: two terms of {area} share the accessor {prop}")
            names.add(prop)
            key = f"{area}/{name}" if area else name
            header.append(f"{indent}static std::string {prop}();")
            body.append(f"std::string {scope}{prop}() {{ return TranslationManager::Text({c_string(key)}); }}")
        if area:
            header.append("    };")
    header += ["};", "", "}  // namespace qzr::shell", ""]
    body += ["", "}  // namespace qzr::shell", ""]

    table = [
        "// Written by generate_terms.py from Terms.txt; edit that file instead.",
        '#include "shell/localization/TermCatalogue.h"',
        "",
        "namespace qzr::shell {",
        "",
        "namespace {",
        "",
        "constexpr CatalogueLanguage kLanguages[] = {",
    ]
    table += [f"    {{{c_string(n)}, {c_string(c)}}}," for n, c in languages]
    table += ["};", "", "constexpr const char* kTexts[] = {"]
    count = 0
    for area, terms in areas:
        for name, texts in terms:
            key = f"{area}/{name}" if area else name
            table.append("    " + ", ".join(c_string(t) for t in [key] + texts) + ",")
            count += 1
    table += [
        "};",
        "",
        "}  // namespace",
        "",
        "std::span<const CatalogueLanguage> CatalogueLanguages() { return kLanguages; }",
        "",
        f"std::size_t CatalogueTermCount() {{ return {count}; }}",
        "",
        "CatalogueTerm CatalogueTermAt(std::size_t index) {",
        f"    const char* const* row = kTexts + index * {len(languages) + 1};",
        f"    return CatalogueTerm{{row[0], std::span<const char* const>(row + 1, {len(languages)})}};",
        "}",
        "",
        "}  // namespace qzr::shell",
        "",
    ]

    def write(name, lines):
        path = out_dir / name
        text = "\n".join(lines)
        if not path.exists() or path.read_text(encoding="utf-8") != text:
            path.write_text(text, encoding="utf-8")

    write("ScriptLocalization.h", header)
    write("ScriptLocalization.cpp", body)
    write("TermCatalogueData.cpp", table)


if __name__ == "__main__":
    main()
