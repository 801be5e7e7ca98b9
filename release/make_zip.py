#!/usr/bin/env python3
"""Writes the release archive: make_zip.py ZIP EXE README

ZIP holds qav2lnk.exe (EXE as it is) and readme.txt (README, UTF-8 with LF
line ends, turned into Shift-JIS with CRLF line ends, as Japanese Windows
tools ship their text). The same inputs always give the same bytes: the entries
come in a fixed order with a fixed date, fixed permissions and no extra fields,
so a release can be rebuilt from its commit and compared.
"""

import os
import sys
import zipfile

# The archive's entries carry this date (the format's own epoch is 1980).
FIXED_DATE = (2000, 1, 1, 0, 0, 0)


def readme_bytes(path):
    with open(path, encoding="utf-8") as source:
        text = source.read()
    if "\r" in text:
        raise SystemExit(f"make_zip: {path} must have LF line ends; CRLF is made here")
    # A character without a Shift-JIS code stops the release instead of
    # becoming a question mark on the user's screen.
    return text.replace("\n", "\r\n").encode("cp932")


def entry(name, data):
    info = zipfile.ZipInfo(name, date_time=FIXED_DATE)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 0  # MS-DOS: no Unix owner or mode in the archive
    info.external_attr = 0x20  # the DOS "archive" attribute, as a plain file has
    return info, data


def main(argv):
    if len(argv) != 4:
        raise SystemExit("usage: make_zip.py ZIP EXE README")
    zip_path, exe_path, readme_path = argv[1:]
    with open(exe_path, "rb") as exe:
        exe_data = exe.read()
    entries = [entry("qav2lnk.exe", exe_data), entry("readme.txt", readme_bytes(readme_path))]
    temporary = zip_path + ".new"
    with zipfile.ZipFile(temporary, "w", compresslevel=9) as archive:
        for info, data in entries:
            archive.writestr(info, data)
    # Replace the old archive only once the new one is whole.
    os.replace(temporary, zip_path)


if __name__ == "__main__":
    main(sys.argv)
