#!/usr/bin/env python3
"""The README's sample of what `make test` prints last, against what
scripts/test prints: summary_shape_test.py SOURCE_DIR

scripts/test itself runs here, with the scripts it calls (test-report, fuzz),
in a scratch copy of the scripts folder on tiers that pass at once: the build
script and CTest are stand-ins that build nothing and report a few tests (the
Windows tier with one skipped, as under root), and the fuzz targets stand-ins
that report a number of runs. Its summary lines, the ones after the blank
line, must have the shape of the README's sample block line by line, where
the sample's N and S stand for any count and any number of seconds. A change
of either side's wording fails here.
"""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = ""

# The sample block: the fenced block of the README whose last line is the
# verdict.
VERDICT = "test: "
PLACEHOLDER = re.compile(r"\b[NS]\b")

FAKE_BUILD = """#!/bin/sh
# Stands in for scripts/build: every build succeeds at once.
exit 0
"""

# Stands in for CTest: writes the JUnit file the presets ask CTest for, with
# a few passed tests, and on the Windows tier one skipped as GoogleTest's
# GTEST_SKIP is (CTest's skip expression matched).
FAKE_CTEST = """#!/usr/bin/env python3
import sys
preset = sys.argv[sys.argv.index("--preset") + 1]
cases = ['<testcase name="%s.Fake.Passes%d" status="run"/>' % (preset, i) for i in range(3)]
if preset == "win32":
    cases.append('<testcase name="win32.Fake.Skips" status="notrun">'
                 '<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>'
                 '<system-out>Skipped\\nnot root</system-out></testcase>')
with open("build/%s/ctest-results.xml" % preset, "w") as out:
    out.write('<?xml version="1.0"?><testsuite>%s</testsuite>' % "".join(cases))
"""

# Stands in for a libFuzzer target: the final statistics line.
FAKE_FUZZER = """#!/bin/sh
echo "stat::number_of_executed_units: 1234"
"""

FAKE_SEED_MAKER = """#!/bin/sh
exit 0
"""


def readme_sample(readme):
    """The lines of the README's sample block of the summary."""
    blocks = re.findall(r"^```[^\n]*\n(.*?)^```", readme, re.MULTILINE | re.DOTALL)
    for block in blocks:
        lines = block.rstrip("\n").split("\n")
        if lines and lines[-1].startswith(VERDICT):
            return lines
    raise AssertionError(f"the README has no fenced block ending in a line '{VERDICT}...'")


def shape_of(sample_line):
    """A pattern for the lines of the sample's shape: N and S any number."""
    parts = PLACEHOLDER.split(sample_line)
    return re.compile("[0-9]+".join(re.escape(part) for part in parts))


def write_script(path, text):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def summary_of_scripts_test(source_dir):
    """What scripts/test prints after its blank line, run on stand-in tiers."""
    with tempfile.TemporaryDirectory() as folder:
        shutil.copytree(os.path.join(source_dir, "scripts"), os.path.join(folder, "scripts"))
        write_script(os.path.join(folder, "scripts", "build"), FAKE_BUILD)
        tools = os.path.join(folder, "stand-ins")
        os.makedirs(tools)
        write_script(os.path.join(tools, "ctest"), FAKE_CTEST)
        for preset in ("native", "win32"):
            os.makedirs(os.path.join(folder, "build", preset))
        fuzz = os.path.join(folder, "build", "fuzz", "fuzz")
        os.makedirs(fuzz)
        write_script(os.path.join(fuzz, "list-seed-maker"), FAKE_SEED_MAKER)
        for target in ("list-reader-fuzzer", "conversion-fuzzer"):
            write_script(os.path.join(fuzz, target), FAKE_FUZZER)
        environment = dict(os.environ, PATH=tools + os.pathsep + os.environ.get("PATH", ""))
        done = subprocess.run(["bash", os.path.join(folder, "scripts", "test"), "2"], cwd=folder,
                              env=environment, capture_output=True, text=True, timeout=120)
    printed = done.stdout.rstrip("\n").split("\n")
    if "" not in printed:
        raise AssertionError(f"scripts/test printed no blank line before its summary:\n{done.stdout}{done.stderr}")
    last_blank = len(printed) - 1 - printed[::-1].index("")
    return done.returncode, printed[last_blank + 1:], done.stdout + done.stderr


class SummaryShape(unittest.TestCase):
    def testTheReadmesSampleIsWhatScriptsTestPrints(self):
        with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as source:
            sample = readme_sample(source.read())
        status, summary, output = summary_of_scripts_test(SOURCE_DIR)
        self.assertEqual(status, 0, f"scripts/test failed on tiers that pass:\n{output}")
        self.assertEqual(len(summary), len(sample), f"README:\n{chr(10).join(sample)}\nprinted:\n{output}")
        for sample_line, line in zip(sample, summary):
            with self.subTest(sample_line):
                self.assertTrue(shape_of(sample_line).fullmatch(line), f"README: {sample_line}\nprinted: {line}")

    def testAShapeTakesAnyNumberForNAndSOnly(self):
        shape = shape_of("win32: N passed, 0 failed (S s, log build/logs/win32-test.log)")
        self.assertTrue(shape.fullmatch("win32: 433 passed, 0 failed (149 s, log build/logs/win32-test.log)"))
        for other in ("win32: 433 passed, 1 failed (149 s, log build/logs/win32-test.log)",
                      "win32: 433 passed, 0 failed (149 s, log build/logs/win32.log)",
                      "win32: N passed, 0 failed (S s, log build/logs/win32-test.log) x"):
            with self.subTest(other):
                self.assertIsNone(shape.fullmatch(other))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit("usage: summary_shape_test.py SOURCE_DIR")
    SOURCE_DIR = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
