#!/usr/bin/env python3
"""scripts/test-report on the JUnit files CTest itself writes for each way a
test can end: test_report_test.py SOURCE_DIR CMAKE CTEST

A small CTest project, made and run here, has one test per state (passed,
failed, skipped by its output or by its return code, its executable missing,
a _NOT_BUILT stand-in, a fixture that failed, a required file absent, timed
out, disabled, crashed); each state's file holds a passing test and that one.
Only a test that ran and said it skipped may count as skipped: every other
state fails the report, as do a state the report does not know and a spoilt
file.
"""

import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

SOURCE_DIR = pathlib.Path(".")
CMAKE = "cmake"
CTEST = "ctest"
CASES = {}

PROJECT = r"""
cmake_minimum_required(VERSION 3.25)
project(states NONE)
enable_testing()
add_test(NAME passed COMMAND sh -c "echo '[  PASSED  ] 1 test.'")
add_test(NAME failed COMMAND sh -c "echo 'file.cpp:3: Failure'; echo 'Expected: 1'; exit 1")
add_test(NAME skipped_by_output COMMAND sh -c "echo 'file.cpp:3: Skipped'; echo 'no sound card'; echo '[  SKIPPED ] 1 test'")
set_tests_properties(skipped_by_output PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME skipped_by_code COMMAND sh -c "echo 'skipped: no sound card'; exit 77")
set_tests_properties(skipped_by_code PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME executable_missing COMMAND ${CMAKE_BINARY_DIR}/no-such-program)
add_test(program_tests_NOT_BUILT program_tests_NOT_BUILT)
add_test(NAME fixture_setup COMMAND sh -c "exit 1")
set_tests_properties(fixture_setup PROPERTIES FIXTURES_SETUP prepared)
add_test(NAME fixture_failed COMMAND sh -c "exit 0")
set_tests_properties(fixture_failed PROPERTIES FIXTURES_REQUIRED prepared)
add_test(NAME required_file_missing COMMAND sh -c "exit 0")
set_tests_properties(required_file_missing PROPERTIES REQUIRED_FILES ${CMAKE_BINARY_DIR}/no-such-file)
add_test(NAME timed_out COMMAND sh -c "echo '[ RUN      ] Case.Hangs'; exec sleep 1000")
set_tests_properties(timed_out PROPERTIES TIMEOUT 1)
add_test(NAME disabled COMMAND sh -c "exit 0")
set_tests_properties(disabled PROPERTIES DISABLED TRUE)
add_test(NAME crashed COMMAND sh -c "echo '[ RUN      ] Case.Crashes'; kill -SEGV $$")
"""


def make_cases():
    """One JUnit file's text per state, as CTest writes it: the passing test and
    that state's test."""
    work = pathlib.Path(tempfile.mkdtemp(prefix="test-report-test."))
    try:
        (work / "CMakeLists.txt").write_text(PROJECT)
        subprocess.run([CMAKE, "-S", work, "-B", work / "build"], check=True, stdout=subprocess.DEVNULL)
        junit = work / "build" / "junit.xml"
        subprocess.run([CTEST, "--test-dir", work / "build", "-j", "4", "--output-junit", junit],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        root = ElementTree.parse(junit).getroot()
        cases = {case.get("name"): case for case in root.iter("testcase")}
        files = {}
        for name, case in cases.items():
            if name in ("passed", "fixture_setup"):
                continue
            tests = [cases["passed"], case]
            if name == "fixture_failed":
                tests.append(cases["fixture_setup"])
            files[name] = junit_of(root, tests)
        return files, cases
    finally:
        shutil.rmtree(work, ignore_errors=True)


def junit_of(root, cases):
    suite = ElementTree.Element("testsuite", {**root.attrib, "tests": str(len(cases))})
    suite.extend(cases)
    return ElementTree.tostring(suite, encoding="unicode")


def report(text):
    with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as file:
        file.write(text)
    try:
        done = subprocess.run([sys.executable, "-B", SOURCE_DIR / "scripts" / "test-report", "tier", file.name],
                              capture_output=True, text=True)
    finally:
        pathlib.Path(file.name).unlink()
    return done.returncode, done.stdout


def counts(out):
    match = re.search(r"^tier: (\d+) passed, (\d+) failed(?:, (\d+) skipped)?$", out.splitlines()[-1])
    assert match, out
    return int(match[1]), int(match[2]), int(match[3] or 0)


class TestReport(unittest.TestCase):
    def testCTestWroteEveryState(self):
        self.assertEqual(set(CASES), {"skipped_by_output", "skipped_by_code", "failed", "executable_missing",
                                      "program_tests_NOT_BUILT", "fixture_failed", "required_file_missing",
                                      "timed_out", "disabled", "crashed"})

    def testOnlyATestThatSaidItSkippedIsSkipped(self):
        for name, reason in (("skipped_by_output", "no sound card"), ("skipped_by_code", "no sound card")):
            with self.subTest(name):
                status, out = report(CASES[name])
                self.assertEqual(status, 0, out)
                self.assertEqual(counts(out), (1, 0, 1), out)
                self.assertIn(f"skipped {name}: {reason}", out)

    def testEveryOtherStateIsAFailure(self):
        for name in ("failed", "executable_missing", "program_tests_NOT_BUILT", "fixture_failed",
                     "required_file_missing", "timed_out", "disabled", "crashed"):
            with self.subTest(name):
                status, out = report(CASES[name])
                self.assertEqual(status, 1, out)
                failed = 2 if name == "fixture_failed" else 1
                self.assertEqual(counts(out), (1, failed, 0), out)
                self.assertIn(f"failed  {name}", out)

    def testATimeoutShowsTheOutputItHad(self):
        _, out = report(CASES["timed_out"])
        self.assertIn("[ RUN      ] Case.Hangs", out)

    def testAStateTheReportDoesNotKnowIsAFailure(self):
        for state in ('status="queued"', ""):
            with self.subTest(state or "no state"):
                text = CASES["skipped_by_code"].replace('status="notrun"', state)
                self.assertNotEqual(text, CASES["skipped_by_code"])
                status, out = report(text)
                self.assertEqual(status, 1, out)
                self.assertEqual(counts(out), (1, 1, 0), out)

    def testASpoiltFileIsAFailure(self):
        text = CASES["skipped_by_code"]
        for name, spoilt in (("cut short", text[: len(text) // 2]), ("empty", ""),
                             ("a test missing", re.sub(r'tests="\d+"', 'tests="3"', text, count=1)),
                             ("no test", re.sub(r"<testcase.*</testcase>", "", text, flags=re.S))):
            with self.subTest(name):
                status, out = report(spoilt)
                self.assertEqual(status, 1, out)
                self.assertGreaterEqual(counts(out)[1], 1, out)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit("usage: test_report_test.py SOURCE_DIR CMAKE CTEST")
    SOURCE_DIR = pathlib.Path(sys.argv[1]).resolve()
    CMAKE, CTEST = sys.argv[2], sys.argv[3]
    CASES, _ = make_cases()
    unittest.main(argv=sys.argv[:1], verbosity=2)
