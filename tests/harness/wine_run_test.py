#!/usr/bin/env python3
"""scripts/wine-run and its window wrapper against a Wine that misbehaves on
purpose: wine_run_test.py SOURCE_DIR

A stand-in `wine` on PATH plays each way a Windows test program can end (it
passes, crashes before or after its tests, hangs, leaves background processes
behind) and a stand-in `wineserver` ends the processes it has recorded for its
prefix, as `wineserver -k` ends a prefix's processes. Each case requires what a
test run must get: a crash fails with its output, a hang ends at the limit or
on a signal with its output, nothing is left behind.
"""

import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import unittest

from wine_stubs import BOUND, STUB_WINEBOOT, install_stubs, wait_for

SOURCE_DIR = pathlib.Path(".")

PASSED = """[==========] Running 1 test from 1 test suite.
[ RUN      ] Case.Works
[       OK ] Case.Works (0 ms)
[==========] 1 test from 1 test suite ran. (0 ms total)
[  PASSED  ] 1 test.
"""

STUB_WINE = r"""#!/usr/bin/env bash
# The stand-in Wine: QAV2LNK_STUB_MODE says how the program ends.
case "${1:-}" in
  --version) echo "wine (stand-in)"; exit 0 ;;
  reg) exit 0 ;;
esac
echo $$ >>"$WINEPREFIX/.stub-pids"
runs=$(( $(cat "$WINEPREFIX/.stub-runs" 2>/dev/null || echo 0) + 1 ))
echo "$runs" >"$WINEPREFIX/.stub-runs"
passed() { printf '%s' "$QAV2LNK_STUB_PASSED"; }
case "$QAV2LNK_STUB_MODE" in
  pass) passed; exit 0 ;;
  crash-after-pass-once) passed; [ "$runs" -gt 1 ] || kill -SEGV $$; exit 0 ;;
  crash-after-pass-always) passed; kill -SEGV $$ ;;
  crash-midway-once)
    if [ "$runs" -gt 1 ]; then passed; exit 0; fi
    echo "[ RUN      ] Case.Crashes"; echo "about to crash"; kill -SEGV $$ ;;
  abort-midway) echo "[ RUN      ] Case.Aborts"; kill -ABRT $$ ;;
  exception-midway) echo "[ RUN      ] Case.Faults"; echo "access violation" >&2; exit 5 ;;
  hang)
    echo "[ RUN      ] Case.Hangs"
    echo $$ >"$QAV2LNK_STUB_STARTED"
    exec sleep 1000 ;;
  leave-behind)
    # As a program without a display leaves Wine's desktop process.
    ( exec sleep 1000 ) </dev/null >/dev/null 2>&1 &
    echo $! >>"$WINEPREFIX/.stub-pids"
    passed; exit 0 ;;
  needs-a-clean-slot)
    while read -r pid; do
      if [ "$pid" != $$ ] && kill -0 "$pid" 2>/dev/null; then echo "window cannot be made: process $pid still runs" >&2; exit 1; fi
    done <"$WINEPREFIX/.stub-pids"
    passed; exit 0 ;;
  display-ready)
    if [ -S "/tmp/.X11-unix/X${DISPLAY#:}" ]; then passed; exit 0; fi
    echo "cannot open display $DISPLAY" >&2; exit 1 ;;
  background-holds-output)
    # As Wine's background processes inherit the program's output.
    ( exec sleep 1000 ) &
    echo $! >>"$WINEPREFIX/.stub-pids"
    passed; exit 0 ;;
esac
echo "stand-in wine: no mode" >&2; exit 99
"""

# The stand-in server: "runs" (has its socket) from -p on, until -k ends it
# and the processes recorded for its prefix.
STUB_WINESERVER = r"""#!/usr/bin/env bash
echo "$WINEPREFIX $*" >>"$QAV2LNK_STUB_LOG"
. "$QAV2LNK_STUB_LIB"
dir=$(qav2lnk_server_dir_of "$WINEPREFIX")
pids="$WINEPREFIX/.stub-pids"
case "${1:-}" in
  -p*)
    [ -n "$dir" ] && [ ! -S "$dir/socket" ] || exit 0
    mkdir -p "$dir"
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$dir/socket" ;;
  -k*)
    [ -f "$pids" ] && while read -r pid; do kill -KILL "$pid" 2>/dev/null; done <"$pids"
    rm -f "$pids"
    [ -z "$dir" ] || rm -f "$dir/socket" ;;
esac
exit 0
"""

# The stand-in X server: says its display at once, as Xvfb does early, but has
# its socket only once the test says so.
STUB_XVFB = r"""#!/usr/bin/env bash
display=$(( 7000 + $$ % 1000 ))
socket=/tmp/.X11-unix/X$display
trap 'rm -f "$socket"; exit 0' TERM INT
echo "$display" >&3
exec 3>&-
: >"$QAV2LNK_STUB_XVFB_SAID"
until [ -e "$QAV2LNK_STUB_XVFB_GO" ]; do sleep 0.05; done
mkdir -p /tmp/.X11-unix
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$socket"
while :; do sleep 1; done
"""


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A zombie has ended; only its parent has not asked yet.
    try:
        return pathlib.Path(f"/proc/{pid}/stat").read_text().split(") ")[1][0] != "Z"
    except (OSError, IndexError):
        return False


def children_named(parent, name):
    """The ids of PARENT's child processes called NAME."""
    found = set()
    for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(") ", 1)
            comm = fields[0].split(" (", 1)[1]
            ppid = int(fields[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        if ppid == parent and comm == name:
            found.add(int(stat.parent.name))
    return found


class WineRunTest(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="wine-run-test."))
        self.bin = self.root / "bin"
        install_stubs(self.bin, (("wine", STUB_WINE), ("wineserver", STUB_WINESERVER), ("wineboot", STUB_WINEBOOT),
                                 ("Xvfb", STUB_XVFB)))
        self.build = self.root / "build"
        (self.build / "tests").mkdir(parents=True)
        (self.build / "CMakeCache.txt").write_text("")
        self.program = self.build / "tests" / "program.exe"
        self.program.write_text("")
        self.tmp = self.root / "tmp"
        self.tmp.mkdir()
        self.log = self.root / "wineserver.log"
        self.log.write_text("")
        self.started = self.root / "started"
        self.env = dict(os.environ)
        self.env.pop("DISPLAY", None)
        self.env.pop("QAV2LNK_WINEPREFIX", None)
        self.env.pop("QAV2LNK_RUN_LIMIT", None)
        self.env.update(PATH=f"{self.bin}:{os.environ['PATH']}", TMPDIR=str(self.tmp),
                        QAV2LNK_STUB_LOG=str(self.log),
                        QAV2LNK_STUB_LIB=str(SOURCE_DIR / "scripts" / "wine-lib.bash"), QAV2LNK_STUB_PASSED=PASSED,
                        QAV2LNK_STUB_STARTED=str(self.started),
                        QAV2LNK_STUB_XVFB_SAID=str(self.root / "xvfb-said"),
                        QAV2LNK_STUB_XVFB_GO=str(self.root / "xvfb-go"))
        subprocess.run([SOURCE_DIR / "scripts" / "wine-prefix", self.build / "wineprefix"], env=self.env,
                       check=True, timeout=BOUND)

    def tearDown(self):
        subprocess.run([SOURCE_DIR / "scripts" / "wine-clean", self.build], env=self.env, timeout=BOUND,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.root, ignore_errors=True)

    def start(self, mode, *options, **env):
        return subprocess.Popen([SOURCE_DIR / "scripts" / "wine-run", *options, self.program],
                                env={**self.env, "QAV2LNK_STUB_MODE": mode, **env},
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")

    def run_mode(self, mode, *options, **env):
        process = self.start(mode, *options, **env)
        out, err = process.communicate(timeout=BOUND)
        return process.returncode, out, err

    def assertNothingLeft(self):
        self.assertEqual([path.name for path in self.tmp.glob("wine-run.*")], [], "the output's folder was left")
        pids = self.build / "wine-slots" / "0" / ".stub-pids"
        if pids.exists():
            for pid in pids.read_text().split():
                self.assertFalse(alive(int(pid)), f"process {pid} of the run still runs")

    def testAPassingProgramPasses(self):
        status, out, _ = self.run_mode("pass")
        self.assertEqual(status, 0)
        self.assertIn("[  PASSED  ] 1 test.", out)
        self.assertNothingLeft()

    def testACrashMidwayFailsWithItsOutputAndIsNotRunAgain(self):
        status, out, err = self.run_mode("crash-midway-once")
        self.assertEqual(status, 139)
        self.assertIn("[ RUN      ] Case.Crashes", out)
        self.assertIn("about to crash", out)
        self.assertIn("crashed", err)
        self.assertEqual((self.build / "wine-slots" / "0" / ".stub-runs").read_text().strip(), "1")
        self.assertNothingLeft()

    def testOtherCrashesFailWithTheirOutput(self):
        for mode, status, shown in (("abort-midway", 134, "Case.Aborts"), ("exception-midway", 5, "Case.Faults"),
                                    ("crash-after-pass-always", 139, "[  PASSED  ]")):
            with self.subTest(mode):
                got, out, err = self.run_mode(mode)
                self.assertEqual(got, status)
                self.assertIn(shown, out)
                self.assertNothingLeft()

    def testWinesCrashAfterEveryTestPassedIsRunOnceMoreAndSaidSo(self):
        status, out, err = self.run_mode("crash-after-pass-once")
        self.assertEqual(status, 0)
        self.assertEqual(out.count("[  PASSED  ] 1 test."), 2, "both runs' output is given out")
        self.assertIn("running it once more", err)
        self.assertNothingLeft()

    def testAStreamedCrashAfterThePassIsAFailure(self):
        status, out, _ = self.run_mode("crash-after-pass-once", "--stream")
        self.assertEqual(status, 139, "a streamed run's output is not read back, so nothing may rerun it")
        self.assertNothingLeft()

    def testAHangEndsAtTheLimitWithItsOutput(self):
        status, out, err = self.run_mode("hang", QAV2LNK_RUN_LIMIT="2")
        self.assertNotEqual(status, 0)
        self.assertIn("[ RUN      ] Case.Hangs", out)
        self.assertIn("timed out", err)
        self.assertIn("-k", self.log.read_text(), "the prefix's Wine processes were not ended")
        self.assertNothingLeft()

    def testASignalEndsTheRunWithItsOutput(self):
        for sent, name in ((signal.SIGTERM, "SIGTERM"), (signal.SIGINT, "SIGINT")):
            with self.subTest(name):
                self.started.unlink(missing_ok=True)
                process = self.start("hang")
                wait_for(lambda: self.started.exists() and self.started.read_text().strip(), "the program started")
                program = int(self.started.read_text())
                process.send_signal(sent)
                out, err = process.communicate(timeout=BOUND)
                self.assertNotEqual(process.returncode, 0)
                self.assertIn("[ RUN      ] Case.Hangs", out)
                self.assertIn(f"stopped by {name}", err)
                self.assertFalse(alive(program), "the program still runs")
                self.assertNothingLeft()

    def testARunWithADisplayEndsWhatAnEarlierRunLeftInItsSlot(self):
        status, _, _ = self.run_mode("leave-behind")
        self.assertEqual(status, 0)
        status, out, err = self.run_mode("needs-a-clean-slot", DISPLAY=":99")
        self.assertEqual(status, 0, err)
        self.assertNothingLeft()

    def testAStreamedRunReturnsWhenTheProgramEndsAndLeavesNoSlot(self):
        process = self.start("background-holds-output", "--stream")
        # communicate() waits for the end of the output, as a pipe into tail does.
        out, _ = process.communicate(timeout=BOUND)
        self.assertEqual(process.returncode, 0)
        self.assertIn("[  PASSED  ] 1 test.", out)
        self.assertFalse((self.build / "wine-slots" / "0").exists(), "the slot's copy was left")
        self.assertNothingLeft()

    def testTheWindowWrapperStartsTheProgramOnceTheDisplaysSocketIsThere(self):
        process = subprocess.Popen([SOURCE_DIR / "tests" / "support" / "run-under-xvfb", self.root / "prefix",
                                    self.program], env={**self.env, "QAV2LNK_STUB_MODE": "display-ready"},
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
        wait_for((self.root / "xvfb-said").exists, "the X server said its display")
        # The socket comes once the wrapper has been seen to wait for it (a
        # second pause of its own since the display was said), or once the
        # program has started without it.
        pauses = set()

        def waited_or_started():
            pauses.update(children_named(process.pid, "sleep"))
            return len(pauses) >= 2 or (self.build / "wine-slots" / "0" / ".stub-runs").exists()

        wait_for(waited_or_started, "the wrapper waited for the socket or started the program")
        (self.root / "xvfb-go").write_text("")
        out, err = process.communicate(timeout=BOUND)
        self.assertEqual(process.returncode, 0, err)
        self.assertIn("[  PASSED  ] 1 test.", out)
        self.assertNothingLeft()

    def testTheWindowWrapperPassesASignalOnToTheRun(self):
        (self.root / "xvfb-go").write_text("")
        process = subprocess.Popen([SOURCE_DIR / "tests" / "support" / "run-under-xvfb", self.root / "prefix",
                                    self.program], env={**self.env, "QAV2LNK_STUB_MODE": "hang"},
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
        wait_for(lambda: self.started.exists() and self.started.read_text().strip(), "the program started")
        program = int(self.started.read_text())
        process.send_signal(signal.SIGTERM)
        out, err = process.communicate(timeout=BOUND)
        self.assertNotEqual(process.returncode, 0)
        self.assertIn("[ RUN      ] Case.Hangs", out)
        self.assertIn("stopped by SIGTERM", err)
        self.assertFalse(alive(program), "the program still runs")
        self.assertNothingLeft()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit("usage: wine_run_test.py SOURCE_DIR")
    SOURCE_DIR = pathlib.Path(sys.argv[1]).resolve()
    unittest.main(argv=sys.argv[:1], verbosity=2)
