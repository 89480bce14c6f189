#!/usr/bin/env python3
"""The layer check on a small tree (layer_fixtures/): the design's layers low <- mid <- high, qzr_low_ui
above qzr_low in its ui/ folder, high's bottom/ below its top/, and epoxy's home in low/gl/. Each file
named below crosses a layer in one way and must be named by the check; every other file must pass, among
them a library's own test and fuzz target and its ui/ library, which include its private headers.

The check's own table (layer_rules.txt) keeps the line of layers it enforces, so that a clone of the
repository alone runs it; the last test compares it with the line in DESIGN.md wherever the design folder
sits beside the clone (shared/design/ in the clone's parent or one above it). Where the table departs from
the design, its "deviates" line records the design's line as it was and why; the test then compares that
record with DESIGN.md, so that a later change of the design is noticed."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "layer_fixtures")

# file -> how it crosses a layer
CROSSINGS = {
    "src/low/RootPath.cpp": 'a quoted path below the include roots: "high/High.h"',
    "src/low/AngleBrackets.cpp": "angle brackets: <high/High.h>",
    "src/low/deep/ClimbsOut.cpp": 'a relative path that climbs out of the library: "../../high/High.h"',
    "src/low/BesideIntoUi.cpp": 'a quoted name found beside the file, in a library above: "ui/Panel.h"',
    "src/low/deep/ClimbsIntoUi.cpp": 'a relative path into a library above: "../ui/Panel.h"',
    "src/high/bottom/OrderRelative.cpp": 'a subfolder above, by a relative path: "../top/Top.h"',
    "src/high/bottom/OrderRootPath.cpp": 'a subfolder above, below the include roots: "high/top/Top.h"',
    "src/high/bottom/OrderAngleBrackets.cpp": "a subfolder above, in angle brackets: <high/top/Top.h>",
    "src/high/ThirdParty.cpp": "a third-party header outside its home, in a library above it: <epoxy/gl.h>",
    "src/low/NotItsHome.cpp": "a third-party header in its home library but outside its folder: <epoxy/gl.h>",
    "src/low/Unlisted.cpp": "a third-party header that has no home at all: <lz4.h>",
    "src/high/ThroughHeader.cpp": "a third-party header brought by a header of its home library",
    "src/high/IncludesPrivate.cpp": "a header that its library does not list as public",
    "src/low/LeaksPrivate.h": "a public header that includes a private one of its library",
    "src/mid/UpwardLink.cpp": "an include that the build allows because mid links high, above it",
    "src/high/OthersPrivateTest.cpp": "a test that includes a header another library does not list as public",
}

# a library or the table -> the fault named for it
LIBRARY_FAULTS = {
    "src/mid": "qzr_mid depends on qzr_high, which the design's layers do not put below it",
    "src/low": "qzr_low has code in deep gl but no subfolder order",
    "table.txt:4": "twohomes.h has its home in 2 libraries",
}


def run_check(root, table):
    result = subprocess.run(
        [sys.executable, os.path.join(HERE, "check_layers.py"), root, os.path.join(root, "libraries.txt"), table],
        capture_output=True, text=True)
    named = {line.split(":", 1)[0] for line in result.stdout.splitlines() if line.startswith("src/")}
    return result.returncode, named, result.stdout


def design_line(start):
    """The line of layers in DESIGN.md, when the design folder is found beside the clone; else None."""
    folder = os.path.abspath(start)
    for _ in range(3):
        folder = os.path.dirname(folder)
        path = os.path.join(folder, "shared", "design", "DESIGN.md")
        if os.path.isfile(path):
            lines = [line.strip() for line in open(path, encoding="utf-8")]
            return next((line for line in lines if line.startswith("base <- ")), "")
    return None


class LayerCheckTest(unittest.TestCase):
    def test_names_every_crossing_and_nothing_else(self):
        code, named, output = run_check(FIXTURES, os.path.join(FIXTURES, "table.txt"))
        self.assertEqual(code, 1, output)
        for path, how in CROSSINGS.items():
            with self.subTest(how=how):
                self.assertIn(path, named, output)
        for where, fault in LIBRARY_FAULTS.items():
            with self.subTest(fault=fault):
                self.assertTrue(any(line.split(": ", 1)[0].endswith(where) and fault in line
                                    for line in output.splitlines()), output)
        self.assertEqual(named - set(CROSSINGS) - set(LIBRARY_FAULTS), set(), output)

    def test_each_fault_line_names_the_line_and_the_reason(self):
        _, _, output = run_check(FIXTURES, os.path.join(FIXTURES, "table.txt"))
        self.assertIn("src/low/deep/ClimbsOut.cpp:1: includes \"../../high/High.h\", but qzr_high "
                      "(src/high/High.h) is not below this library", output)
        self.assertIn("src/high/bottom/OrderRelative.cpp:1: includes \"../top/Top.h\", but src/high/top is not "
                      "below src/high/bottom", output)
        self.assertIn("src/high/ThirdParty.cpp:1: includes <epoxy/gl.h>, but only src/low/gl may include it",
                      output)
        self.assertIn("src/high/ThroughHeader.cpp:1: includes \"low/gl/GlWrapper.h\", which brings <epoxy/gl.h> "
                      "(through src/low/gl/GlWrapper.h) outside its home src/low/gl", output)
        self.assertIn("src/low/Unlisted.cpp:1: includes <lz4.h>, a third-party header that has no home", output)

    def test_a_pending_crossing_passes_until_it_is_gone_and_then_must_be_struck(self):
        with tempfile.TemporaryDirectory() as folder:
            tree = os.path.join(folder, "tree")
            shutil.copytree(FIXTURES, tree)
            table = os.path.join(tree, "table.txt")
            with open(table, "a", encoding="utf-8") as out:
                out.write("pending src/high: bottom -> top\n")
            _, named, output = run_check(tree, table)
            self.assertNotIn("src/high/bottom/OrderRelative.cpp", named, output)
            self.assertIn("subfolder crossing(s) against an order are still pending: src/high/bottom -> top", output)
            for name in ("OrderRelative.cpp", "OrderRootPath.cpp", "OrderAngleBrackets.cpp"):
                os.remove(os.path.join(tree, "src", "high", "bottom", name))
            _, _, output = run_check(tree, table)
            self.assertIn("src/high/bottom no longer includes src/high/top: strike the pending crossing", output)

    def test_the_copy_of_the_layers_matches_the_design(self):
        line = design_line(os.path.dirname(HERE))
        if line is None:
            self.skipTest("the design folder is not beside this clone: layer_rules.txt's copy stands alone")
        with open(os.path.join(HERE, "layer_rules.txt"), encoding="utf-8") as table:
            rules = [l.split("#", 1)[0].strip() for l in table]
        copy = next(l for l in rules if l.startswith("layers "))[len("layers "):].strip()
        deviation = next((l for l in rules if l.startswith("deviates ")), None)
        if deviation is None:
            self.assertEqual(copy, line, "cmake/layer_rules.txt's 'layers' line differs from DESIGN.md's")
            return
        recorded, bar, reason = deviation[len("deviates "):].partition("|")
        self.assertTrue(bar and reason.strip(), "a 'deviates' line gives the design's line, then '|' and the reason")
        self.assertEqual(recorded.strip(), line,
                         "DESIGN.md's line of layers changed since cmake/layer_rules.txt recorded its deviation: "
                         "weigh the deviation again and record the new line")
        self.assertNotEqual(copy, line, "the 'layers' line is the design's again: strike the 'deviates' line")

if __name__ == "__main__":
    unittest.main()
