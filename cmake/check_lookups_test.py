#!/usr/bin/env python3
"""The lookup check (check_lookups.py) on small trees made here: what counts as a lookup, what the list
allows, and that --update only ever shrinks the list."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

# The tree every test starts from: path -> text.
TREE = {
    "src/lib/Listed.cpp": "void F() { auto* a = InstanceLocator::Resolve<A>(); auto* b = Resolve<B>(); }\n",
    "src/lib/Singleton.h": "class S { public: static S* Instance(); };\n",
    "src/lib/LibInstaller.cpp": "void Install() { InstanceLocator::Resolve<A>(); S::Instance(); }\n",
    "src/lib/LibInstaller.h": "inline S* Get() { return S::Instance(); }\n",
    "src/lib/ListedTest.cpp": "TEST(X, Y) { InstanceLocator::Resolve<A>(); }\n",
    "src/lib/ListedTestSupport.h": "inline A* Get() { return InstanceLocator::Resolve<A>(); }\n",
    "src/lib/ReaderFuzzer.cc": "int F() { return Resolve<A>() != nullptr; }\n",
    "src/lib/Seam.cpp": "void F() { Resolve<A>(); Resolve<B>(); }\n",
    # Comments, strings and names that only contain the words are no lookups.
    "src/lib/Quiet.cpp": ("// Resolve<A>() here would be a lookup; so would S::Instance().\n"
                          "/* InstanceLocator::Resolve<B>()\n   S::Instance() */\n"
                          "const char* text = \"Resolve<C>() and Instance()\";\n"
                          "const char* raw = R\"x(Resolve<D>() \"Instance()\")x\";\n"
                          "int big = 1'000; char c = '<';\n"
                          "void G() { TryResolve(); InstanceCount(); obj.MyInstance(); }\n"),
}
LIST = ("seam src/lib/Seam.cpp: the registry's own entry point\n"
        "src/lib/Listed.cpp 2 0\n"
        "src/lib/Singleton.h 0 1\n")


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


def run(root, *args):
    result = subprocess.run([sys.executable, os.path.join(HERE, "check_lookups.py"), root,
                             os.path.join(root, "list.txt"), *args], capture_output=True, text=True)
    return result.returncode, result.stdout


def read(root, path="list.txt"):
    with open(os.path.join(root, path), encoding="utf-8") as text:
        return text.read()


def listed(root):
    lines = [l.split("#", 1)[0].strip() for l in read(root).splitlines()]
    return [l for l in lines if l]


class LookupCheckTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        write(self.root, TREE)
        write(self.root, {"list.txt": LIST})

    def tearDown(self):
        self.folder.cleanup()

    def test_the_listed_tree_passes_and_installers_tests_seams_and_comments_do_not_count(self):
        code, output = run(self.root)
        self.assertEqual(code, 0, output)
        self.assertIn("Resolve< 2x, Instance() 1x in 2 file(s)", output)

    def test_each_new_or_grown_lookup_is_named(self):
        cases = {
            "a file off the list": ({"src/lib/New.cpp": "void F() { S::Instance(); }\n"},
                                    "src/lib/New.cpp: looks services up (Instance() 1x) but is not on the list"),
            "a listed file's Resolve< grows": (
                {"src/lib/Listed.cpp": TREE["src/lib/Listed.cpp"] + "void G() { Resolve<C>(); }\n"},
                "src/lib/Listed.cpp: uses Resolve< 3x, the list allows 2x"),
            "a listed file's Instance() grows": (
                {"src/lib/Listed.cpp": TREE["src/lib/Listed.cpp"] + "void G() { S::Instance(); }\n"},
                "src/lib/Listed.cpp: uses Instance() 1x, the list allows 0x"),
            "a spelling with spaces": ({"src/lib/New.h": "auto* a = Resolve <A>(); S::Instance( );\n"},
                                       "src/lib/New.h: looks services up (Resolve< 1x, Instance() 1x)"),
        }
        for how, (files, fault) in cases.items():
            with self.subTest(how=how), tempfile.TemporaryDirectory() as root:
                write(root, TREE)
                write(root, {"list.txt": LIST})
                write(root, files)
                code, output = run(root)
                self.assertEqual(code, 1, output)
                self.assertIn(fault, output)

    def test_a_removed_lookup_fails_until_the_list_is_updated_and_the_list_shrinks(self):
        write(self.root, {"src/lib/Listed.cpp": "void F() { Resolve<A>(); }\n"})
        os.remove(os.path.join(self.root, "src/lib/Singleton.h"))
        code, output = run(self.root)
        self.assertEqual(code, 1, output)
        self.assertIn("src/lib/Listed.cpp: uses Resolve< 1x, fewer than the 2x listed", output)
        self.assertIn("src/lib/Singleton.h: uses Instance() 0x, fewer than the 1x listed", output)
        code, output = run(self.root, "--update")
        self.assertEqual(code, 0, output)
        self.assertEqual(listed(self.root), ["seam src/lib/Seam.cpp: the registry's own entry point",
                                             "src/lib/Listed.cpp 1 0"])
        self.assertEqual(run(self.root)[0], 0)

    def test_update_refuses_growth_and_writes_nothing(self):
        write(self.root, {"src/lib/New.cpp": "void F() { Resolve<A>(); }\n",
                          "src/lib/Singleton.h": TREE["src/lib/Singleton.h"] + "S* S::Instance() { return 0; }\n"})
        code, output = run(self.root, "--update")
        self.assertEqual(code, 1, output)
        self.assertIn("src/lib/New.cpp: looks services up but is not on the list", output)
        self.assertIn("src/lib/Singleton.h: Instance() 2x, more than the 1x listed", output)
        self.assertEqual(read(self.root), LIST)

    def test_a_file_split_off_a_listed_one_shares_its_counts(self):
        write(self.root, {"src/lib/Listed.cpp": "void F() { Resolve<A>(); }\n",
                          "src/lib/Split.cpp": "void G() { Resolve<B>(); }\n"})
        code, output = run(self.root, "--update", "--moved", "src/lib/Listed.cpp:src/lib/Split.cpp")
        self.assertEqual(code, 0, output)
        self.assertIn("src/lib/Split.cpp 1 0", listed(self.root))
        self.assertEqual(run(self.root)[0], 0)
        # The two together may not use more than the one did.
        write(self.root, {"list.txt": LIST, "src/lib/Split.cpp": "void G() { Resolve<B>(); Resolve<C>(); }\n"})
        code, output = run(self.root, "--update", "--moved", "src/lib/Listed.cpp:src/lib/Split.cpp")
        self.assertEqual(code, 1, output)
        self.assertIn("src/lib/Listed.cpp + src/lib/Split.cpp: Resolve< 3x, more than the 2x listed", output)

    def test_create_writes_a_first_list_and_never_replaces_one(self):
        code, output = run(self.root, "--create")
        self.assertEqual(code, 1, output)
        os.remove(os.path.join(self.root, "list.txt"))
        code, output = run(self.root, "--create")
        self.assertEqual(code, 0, output)
        self.assertEqual(listed(self.root), ["src/lib/Listed.cpp 2 0", "src/lib/Seam.cpp 2 0",
                                             "src/lib/Singleton.h 0 1"])


if __name__ == "__main__":
    unittest.main()
