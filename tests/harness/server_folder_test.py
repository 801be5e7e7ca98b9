#!/usr/bin/env python3
"""The Wine servers' folders in the temporary folder, after `make run` and
`make clean`: server_folder_test.py SOURCE_DIR

A Wine server keeps its socket in a folder of the temporary folder, outside
the build. A stand-in `wine` and `wineserver` on PATH make and use those
folders as Debian's Wine does: the prefix's file `wineserver` names a folder
relative to TMPDIR (made again when it is gone), in which the server of the
prefix has server-<device>-<inode> with its socket. Each test gets a
temporary folder of its own (TMPDIR), so that every folder left in it was
left by the scripts under test, and requires that none is: once `make run`'s
window is closed, and once `make clean` has run beside an open window, a
test's idle server and the window wrapper's prefix.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

from wine_stubs import BOUND, STUB_WINEBOOT, install_stubs, wait_for

SOURCE_DIR = pathlib.Path(".")

# What Debian's Wine does first in every process, the server's too: find the
# prefix's folder in the temporary folder, naming one when the prefix names
# none, and make it when it is missing.
STUB_SERVER_DIR = r"""
root=${TMPDIR:-/tmp}
root=${root%/}
if [ ! -f "$WINEPREFIX/wineserver" ]; then
  made=$(mktemp -d "$root/wine-XXXXXX")
  printf '%s' "${made#"$root"/}" >"$WINEPREFIX/wineserver"
fi
parent="$root/$(cat "$WINEPREFIX/wineserver")"
dir="$parent/server-$(stat -c '%D' "$WINEPREFIX")-$(printf '%x' "$(stat -c '%i' "$WINEPREFIX")")"
mkdir -p "$dir"
start_server() {
  [ -S "$dir/socket" ] || python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$dir/socket"
}
"""

# The stand-in Wine: every program it runs starts the prefix's server. The
# program "window" stays until the test closes its window (the file
# QAV2LNK_STUB_CLOSE appears); any other program ends at once.
STUB_WINE = r"""#!/usr/bin/env bash
case "${1:-}" in
  --version) echo "wine (stand-in)"; exit 0 ;;
esac
""" + STUB_SERVER_DIR + r"""
start_server
case "${1:-}" in
  reg) exit 0 ;;
esac
echo $$ >>"$WINEPREFIX/.stub-pids"
if [ "$QAV2LNK_STUB_MODE" = window ] && [ "$1" != "${1%qav2lnk.exe}" ]; then
  echo "$WINEPREFIX" >"$QAV2LNK_STUB_STARTED"
  until [ -e "$QAV2LNK_STUB_CLOSE" ]; do sleep 0.05; done
fi
exit 0
"""

# The stand-in server: -p starts it (its socket), -k ends it and the
# processes recorded for its prefix, -w returns once it has ended (an idle
# server ends by itself).
STUB_WINESERVER = r"""#!/usr/bin/env bash
""" + STUB_SERVER_DIR + r"""
pids="$WINEPREFIX/.stub-pids"
case "${1:-}" in
  -p*) start_server ;;
  -k*)
    if [ -f "$pids" ]; then
      while read -r pid; do kill -KILL "$pid" 2>/dev/null; done <"$pids"
      rm -f "$pids"
    fi
    rm -f "$dir/socket" ;;
  -w*) rm -f "$dir/socket" ;;
esac
exit 0
"""


class ServerFolderTest(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="server-folder-test."))
        self.bin = self.root / "bin"
        install_stubs(self.bin, (("wine", STUB_WINE), ("wineserver", STUB_WINESERVER), ("wineboot", STUB_WINEBOOT)))
        # A checkout as `make` sees it: the Makefile's scripts, and a build
        # folder with the program in it.
        (self.root / "scripts").symlink_to(SOURCE_DIR / "scripts")
        self.build = self.root / "build" / "win32"
        self.build.mkdir(parents=True)
        (self.build / "CMakeCache.txt").write_text("")
        (self.build / "qav2lnk.exe").write_text("")
        (self.build / "tests").mkdir()
        self.test_program = self.build / "tests" / "program.exe"
        self.test_program.write_text("")
        self.tmp = self.root / "tmp"
        self.tmp.mkdir()
        self.started = self.root / "started"
        self.close = self.root / "close"
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("QAV2LNK_WINEPREFIX", "QAV2LNK_RUN_LIMIT", "MAKEFLAGS", "MAKELEVEL")}
        self.env.update(PATH=f"{self.bin}:{os.environ['PATH']}", TMPDIR=str(self.tmp), DISPLAY=":99",
                        QAV2LNK_STUB_MODE="window", QAV2LNK_STUB_STARTED=str(self.started),
                        QAV2LNK_STUB_CLOSE=str(self.close))
        self.runs = []

    def tearDown(self):
        self.close.write_text("")
        for process in self.runs:
            try:
                process.communicate(timeout=BOUND)
            except subprocess.TimeoutExpired:
                process.kill()
                process.communicate()
        if self.build.exists():
            subprocess.run([SOURCE_DIR / "scripts" / "wine-clean", "--all", self.build], env=self.env, timeout=BOUND,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.root, ignore_errors=True)

    def server_folders(self):
        """The servers' folders in the test's temporary folder."""
        return sorted(str(path.relative_to(self.tmp)) for path in self.tmp.glob("wine-*/server-*"))

    def left_in_tmp(self):
        return sorted(path.name for path in self.tmp.iterdir())

    def open_window(self):
        """`make run`'s last step, once the program has been built; returns
        once its window is open, with the server's folder it runs with."""
        self.started.unlink(missing_ok=True)
        self.close.unlink(missing_ok=True)
        process = subprocess.Popen([self.root / "scripts" / "run", self.build], cwd=self.root, env=self.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
        self.runs.append(process)
        wait_for(lambda: self.started.exists() and self.started.read_text().strip(), "the window opened")
        prefix = self.build / "run-prefix"
        self.assertEqual(self.started.read_text().strip(), str(prefix))
        # Where Wine keeps the socket of the prefix's server.
        device, inode = prefix.stat().st_dev, prefix.stat().st_ino
        folder = f"{(prefix / 'wineserver').read_text()}/server-{device:x}-{inode:x}"
        self.assertTrue((self.tmp / folder / "socket").is_socket(), f"no server in {folder}: {self.server_folders()}")
        return process, folder

    def close_window(self, process):
        self.close.write_text("")
        out, err = process.communicate(timeout=BOUND)
        self.runs.remove(process)
        return process.returncode, out, err

    def testMakeRunsServerFolderIsGoneOnceItsWindowIsClosedAndMadeAgainByTheNext(self):
        process, folder = self.open_window()
        status, out, err = self.close_window(process)
        self.assertEqual(status, 0, err)
        self.assertEqual(self.left_in_tmp(), [], "left in the temporary folder after the window was closed")
        process, again = self.open_window()
        self.assertEqual(again, folder, "the next run's server uses the prefix's own folder again")
        status, out, err = self.close_window(process)
        self.assertEqual(status, 0, err)
        self.assertEqual(self.left_in_tmp(), [], "left in the temporary folder after the second window")

    def testMakeCleanEndsEveryPrefixsServerAndRemovesItsFolder(self):
        # A test's program in a slot of the pool, whose server stays idle,
        # and one in the window wrapper's prefix, whose server stays too.
        for options in ([], ["--prefix", str(self.build / "gui-prefix")]):
            subprocess.run([SOURCE_DIR / "scripts" / "wine-run", *options, self.test_program], env=self.env,
                           timeout=BOUND, check=True, capture_output=True)
        process, folder = self.open_window()
        self.assertGreaterEqual(len(self.server_folders()), 3, self.server_folders())
        clean = subprocess.run(["make", "-f", SOURCE_DIR / "Makefile", "clean"], cwd=self.root, env=self.env,
                               timeout=BOUND, capture_output=True, text=True, errors="replace")
        self.assertEqual(clean.returncode, 0, clean.stdout + clean.stderr)
        self.assertFalse((self.root / "build").exists(), "make clean left build/")
        # Once the run has ended too (the clean ended its program; a window
        # still open is closed here), nothing of either is left.
        self.close_window(process)
        self.assertEqual(self.left_in_tmp(), [], f"left in the temporary folder after make clean ({folder} was make run's)")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit("usage: server_folder_test.py SOURCE_DIR")
    SOURCE_DIR = pathlib.Path(sys.argv[1]).resolve()
    unittest.main(argv=sys.argv[:1], verbosity=2)
