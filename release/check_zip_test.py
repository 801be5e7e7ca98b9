#!/usr/bin/env python3
"""The release checks on flawed copies of a good archive: check_zip_test.py ZIP VERSION

Each case spoils one thing of the archive the build made and requires the
check to name it; the unspoilt archive must pass. A check that could not fail
would fail here.
"""

import io
import struct
import sys
import unittest
import zipfile

import check_zip

ARCHIVE = b""
VERSION = ""


def members():
    with zipfile.ZipFile(io.BytesIO(ARCHIVE)) as archive:
        return {name: archive.read(name) for name in archive.namelist()}


def archive_of(entries):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, data in entries:
            archive.writestr(name, data)
    return buffer.getvalue()


def with_exe(exe):
    return archive_of([("qav2lnk.exe", exe), ("readme.txt", members()["readme.txt"])])


def with_readme(readme):
    return archive_of([("qav2lnk.exe", members()["qav2lnk.exe"]), ("readme.txt", readme)])


def patched(data, offset, new):
    return data[:offset] + new + data[offset + len(new):]


def pe_header(exe):
    return struct.unpack_from("<I", exe, 0x3C)[0]


class ReleaseCheck(unittest.TestCase):
    def assertProblem(self, archive, words):
        problems = check_zip.check_archive(archive, VERSION)
        self.assertTrue(any(words in problem for problem in problems), f"no problem naming {words!r}: {problems}")

    def testAcceptsTheArchiveTheBuildMade(self):
        self.assertEqual(check_zip.check_archive(ARCHIVE, VERSION), [])

    def testRefusesAnArchiveWithAnotherEntry(self):
        entries = members()
        self.assertProblem(archive_of(list(entries.items()) + [("setup.ini", b"x")]), "holds")

    def testRefusesEntriesInAnotherOrder(self):
        entries = members()
        self.assertProblem(archive_of(reversed(list(entries.items()))), "holds")

    def testRefusesAnExeForAnotherMachine(self):
        exe = members()["qav2lnk.exe"]
        self.assertProblem(with_exe(patched(exe, pe_header(exe) + 4, struct.pack("<H", 0x8664))), "machine")

    def testRefusesAConsoleProgram(self):
        exe = members()["qav2lnk.exe"]
        self.assertProblem(with_exe(patched(exe, pe_header(exe) + 24 + 68, struct.pack("<H", 3))), "subsystem")

    def testRefusesAnExeThatCarriesItsLinkTime(self):
        exe = members()["qav2lnk.exe"]
        self.assertProblem(with_exe(patched(exe, pe_header(exe) + 8, struct.pack("<I", 1734567890))), "link time")

    def testRefusesAnImportOfAMingwRuntimeDll(self):
        exe = members()["qav2lnk.exe"]
        name = exe.lower().find(b"msvcrt.dll\0")
        self.assertGreater(name, 0)
        self.assertProblem(with_exe(patched(exe, name, b"libgcc.dll")), "libgcc.dll")

    def testRefusesAnExeWithoutIconGroup(self):
        exe = members()["qav2lnk.exe"]
        pe = check_zip.PeFile(exe)
        root = pe.offset_of(pe.directories[2][0])
        named, numbered = struct.unpack_from("<HH", exe, root + 12)
        entry = next(
            root + 16 + 8 * index
            for index in range(named + numbered)
            if struct.unpack_from("<I", exe, root + 16 + 8 * index)[0] == check_zip.RT_GROUP_ICON
        )
        self.assertProblem(with_exe(patched(exe, entry, struct.pack("<I", 0x7FFF))), "icon group")

    def testRefusesAnotherVersion(self):
        exe = members()["qav2lnk.exe"]
        other = VERSION[:-1] + chr(ord(VERSION[-1]) + 1)
        spoilt = exe.replace(VERSION.encode("utf-16-le"), other.encode("utf-16-le"))
        self.assertNotEqual(spoilt, exe)
        self.assertProblem(with_exe(spoilt), "FileVersion")

    def testRefusesAReadmeWithLfLineEnds(self):
        readme = members()["readme.txt"]
        self.assertProblem(with_readme(readme.replace(b"\r\n", b"\n")), "CRLF")

    def testRefusesAReadmeInUtf8(self):
        readme = members()["readme.txt"].decode("cp932").encode("utf-8")
        problems = check_zip.check_archive(with_readme(readme), VERSION)
        self.assertTrue(any("UTF-8" in problem or "Shift-JIS" in problem for problem in problems), problems)

    def testRefusesAReadmeWithoutTheVersion(self):
        readme = members()["readme.txt"].replace(VERSION.encode("ascii"), b"x.xx")
        self.assertProblem(with_readme(readme), "version")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit("usage: check_zip_test.py ZIP VERSION")
    with open(sys.argv[1], "rb") as source:
        ARCHIVE = source.read()
    VERSION = sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
