"""What the harness tests of the Wine scripts share: the bound of their waits,
the wait for a state, and the stand-in programs they put on PATH in place of
Wine's.
"""

import pathlib
import time

# Every wait here is for a state; the bound only keeps a broken script from
# hanging the suite.
BOUND = 180

# The stand-in wineboot: a prefix as far as the scripts look into it.
STUB_WINEBOOT = r"""#!/usr/bin/env bash
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
"""


def wait_for(condition, what):
    deadline = time.monotonic() + BOUND
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"not within {BOUND} s: {what}")
        time.sleep(0.01)


def install_stubs(folder: pathlib.Path, stubs):
    """Makes FOLDER and writes each (name, text) of STUBS into it as a program."""
    folder.mkdir()
    for name, text in stubs:
        (folder / name).write_text(text)
        (folder / name).chmod(0o755)
