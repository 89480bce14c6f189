#!/usr/bin/env python3
"""The layer check on a small tree (layer_fixtures/): qzr_low below qzr_high, qzr_low_ui above qzr_low in
its ui/ folder, high's bottom/ below its top/, and epoxy's home in low/gl/. Each file named below crosses
a layer in one spelling and must be named by the check; every other file must pass."""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "layer_fixtures")

# file -> how its include is spelt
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
}


def run_check(root, table):
    result = subprocess.run(
        [sys.executable, os.path.join(HERE, "check_layers.py"), root, os.path.join(root, "libraries.txt"), table],
        capture_output=True, text=True)
    named = {line.split(":", 1)[0] for line in result.stdout.splitlines() if line.startswith("src/")}
    return result.returncode, named, result.stdout


class LayerCheckTest(unittest.TestCase):
    def test_names_every_spelling_of_a_crossing_and_nothing_else(self):
        code, named, output = run_check(FIXTURES, os.path.join(FIXTURES, "table.txt"))
        self.assertEqual(code, 1, output)
        for path, spelling in CROSSINGS.items():
            with self.subTest(spelling=spelling):
                self.assertIn(path, named, output)
        self.assertEqual(named - set(CROSSINGS), set(), output)

    def test_each_fault_line_names_the_line_and_the_reason(self):
        _, _, output = run_check(FIXTURES, os.path.join(FIXTURES, "table.txt"))
        self.assertIn("src/low/deep/ClimbsOut.cpp:1: includes \"../../high/High.h\", but qzr_high "
                      "(src/high/High.h) is not below this library", output)
        self.assertIn("src/high/bottom/OrderRelative.cpp:1: includes \"../top/Top.h\", but src/high/top is not "
                      "below src/high/bottom", output)
        self.assertIn("src/high/ThirdParty.cpp:1: includes <epoxy/gl.h>, but only src/low/gl may include it",
                      output)


if __name__ == "__main__":
    unittest.main()
