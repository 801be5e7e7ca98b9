#!/usr/bin/env python3
"""Writes the release archive and the date it carries.

    make_zip.py ZIP EXE README LICENSE DATE
    make_zip.py --date SOURCE_DIR DATE

The first form writes ZIP, holding qav2lnk.exe (EXE as it is) and readme.txt:
README (UTF-8 with LF line ends) with its line "@LICENSE@" replaced by the text
of LICENSE and its one "@DATE@" (the date of the version being released, in
its 更新履歴) by the date of the entries, as YYYY-MM-DD, written as UTF-8 with
a byte order mark and CRLF line ends: Notepad on every Windows from 7 on reads
a file with that mark as UTF-8, whatever the system's code page, where a
Shift-JIS file comes out garbled on a system whose code page is not 932,
the very system whose user the program asks how to read the list. Both
entries are dated with the date in the file DATE.
The same inputs always give the same bytes: the entries come in a fixed order
with that date, fixed permissions and no extra fields, so a release can be
rebuilt from its commit and compared.

The second form writes to DATE the date of the commit SOURCE_DIR is checked out
at, as the committer's clock showed it: "YYYY-MM-DD hh:mm:ss", the local time
a zip entry holds. Without git (a copy of the sources) it takes
SOURCE_DATE_EPOCH in UTC, and without that the newest modification time of the
files beside this script. DATE is rewritten only when the date changes, so
that the archive is made again only then.
"""

import datetime
import os
import subprocess
import sys
import zipfile

LICENSE_LINE = "@LICENSE@"
DATE_MARK = "@DATE@"
BYTE_ORDER_MARK = "\ufeff"


def readme_bytes(readme_path, license_path, date_time):
    with open(readme_path, encoding="utf-8") as source:
        text = source.read()
    with open(license_path, encoding="utf-8") as source:
        licence = source.read()
    for path, content in ((readme_path, text), (license_path, licence)):
        if "\r" in content:
            raise SystemExit(f"make_zip: {path} must have LF line ends; CRLF is made here")
        if BYTE_ORDER_MARK in content:
            raise SystemExit(f"make_zip: {path} must have no byte order mark; the one at the start is made here")
    lines = text.split("\n")
    if lines.count(LICENSE_LINE) != 1:
        raise SystemExit(f"make_zip: {readme_path} must have one line {LICENSE_LINE}, where the licence goes")
    if text.count(DATE_MARK) != 1:
        raise SystemExit(f"make_zip: {readme_path} must have one {DATE_MARK}, in the line of the version released")
    text = text.replace(LICENSE_LINE + "\n", licence, 1)
    year, month, day = date_time[:3]
    text = text.replace(DATE_MARK, f"{year:04d}-{month:02d}-{day:02d}", 1)
    return (BYTE_ORDER_MARK + text.replace("\n", "\r\n")).encode("utf-8")


def commit_date(source_dir):
    """The local date and time of the commit checked out in source_dir, or None."""
    try:
        stamp = subprocess.run(
            ["git", "-C", source_dir, "log", "-1", "--date=format:%z", "--format=%ct %cd"],
            capture_output=True, text=True, check=True,
        ).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        return None
    if len(stamp) != 2:
        return None
    seconds, zone = int(stamp[0]), stamp[1]
    offset = (1 if zone[0] == "+" else -1) * (int(zone[1:3]) * 60 + int(zone[3:5]))
    return datetime.datetime.fromtimestamp(seconds, datetime.timezone(datetime.timedelta(minutes=offset)))


def source_date(source_dir):
    date = commit_date(source_dir)
    if date is not None:
        return date
    if os.environ.get("SOURCE_DATE_EPOCH"):
        seconds = int(os.environ["SOURCE_DATE_EPOCH"])
    else:
        here = os.path.dirname(os.path.abspath(__file__))
        seconds = int(max(os.path.getmtime(os.path.join(here, name)) for name in os.listdir(here)))
    return datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc)


def write_date(source_dir, date_path):
    line = source_date(source_dir).strftime("%Y-%m-%d %H:%M:%S") + "\n"
    try:
        with open(date_path, encoding="ascii") as old:
            if old.read() == line:
                return
    except OSError:
        pass
    with open(date_path, "w", encoding="ascii") as out:
        out.write(line)


def read_date(date_path):
    with open(date_path, encoding="ascii") as source:
        date = datetime.datetime.strptime(source.read().strip(), "%Y-%m-%d %H:%M:%S")
    # The zip format counts from 1980.
    return max(date, datetime.datetime(1980, 1, 1)).timetuple()[:6]


def entry(name, data, date_time):
    info = zipfile.ZipInfo(name, date_time=date_time)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 0  # MS-DOS: no Unix owner or mode in the archive
    info.external_attr = 0x20  # the DOS "archive" attribute, as a plain file has
    return info, data


def main(argv):
    if len(argv) == 4 and argv[1] == "--date":
        write_date(argv[2], argv[3])
        return
    if len(argv) != 6:
        raise SystemExit("usage: make_zip.py ZIP EXE README LICENSE DATE | make_zip.py --date SOURCE_DIR DATE")
    zip_path, exe_path, readme_path, license_path, date_path = argv[1:]
    date_time = read_date(date_path)
    with open(exe_path, "rb") as exe:
        exe_data = exe.read()
    entries = [
        entry("qav2lnk.exe", exe_data, date_time),
        entry("readme.txt", readme_bytes(readme_path, license_path, date_time), date_time),
    ]
    temporary = zip_path + ".new"
    with zipfile.ZipFile(temporary, "w", compresslevel=9) as archive:
        for info, data in entries:
            archive.writestr(info, data)
    # Replace the old archive only once the new one is whole.
    os.replace(temporary, zip_path)


if __name__ == "__main__":
    main(sys.argv)
