#!/usr/bin/env python3
"""The release checks on flawed copies of a good archive: check_zip_test.py ZIP VERSION SOURCE_DIR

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
EXPECTED = None


def members():
    with zipfile.ZipFile(io.BytesIO(ARCHIVE)) as archive:
        return {name: archive.read(name) for name in archive.namelist()}


def archive_of(entries, date_time=None):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, data in entries:
            archive.writestr(zipfile.ZipInfo(name, date_time or EXPECTED.date_time), data)
    return buffer.getvalue()


def with_exe(exe):
    return archive_of([("qav2lnk.exe", exe), ("readme.txt", members()["readme.txt"])])


def with_readme(readme):
    return archive_of([("qav2lnk.exe", members()["qav2lnk.exe"]), ("readme.txt", readme)])


def patched(data, offset, new):
    return data[:offset] + new + data[offset + len(new):]


def pe_header(exe):
    return struct.unpack_from("<I", exe, 0x3C)[0]


def with_version_text(key, old, new):
    """The archive with the version text KEY, which starts with OLD, starting
    with NEW (of the same length) instead."""
    exe = members()["qav2lnk.exe"]
    at = exe.find(key.encode("utf-16-le"))
    old_bytes, new_bytes = old.encode("utf-16-le"), new.encode("utf-16-le")
    value = exe.find(old_bytes, at)
    assert at > 0 and value > at and len(old_bytes) == len(new_bytes), (key, old)
    return with_exe(patched(exe, value, new_bytes))


def readme_text():
    """The readme's text, without its byte order mark."""
    return members()["readme.txt"].decode("utf-8").removeprefix("\ufeff")


def readme_of(text):
    """TEXT as the readme's bytes: UTF-8 with its byte order mark."""
    return ("\ufeff" + text).encode("utf-8")


def with_readme_line(line):
    """The archive with LINE added to its readme after the first line."""
    first, rest = readme_text().split("\r\n", 1)
    return with_readme(readme_of(f"{first}\r\n{line}\r\n{rest}"))


def renamed_heading(heading, new, text=None):
    """The readme's text (or TEXT) with the section heading HEADING called NEW."""
    text = readme_text() if text is None else text
    mark = f"\r\n{check_zip.SECTION_MARK}{heading}\r\n"
    assert mark in text, heading
    return text.replace(mark, f"\r\n{check_zip.SECTION_MARK}{new}\r\n", 1)


def with_section_lines(heading, edit):
    """The readme's text with the lines of section HEADING passed through EDIT."""
    lines = readme_text().split("\r\n")
    start = lines.index(check_zip.SECTION_MARK + heading) + 1
    end = next((index for index in range(start, len(lines)) if lines[index].startswith(check_zip.SECTION_MARK)),
               len(lines))
    edited = edit(lines[start:end])
    assert edited != lines[start:end], heading
    return "\r\n".join(lines[:start] + edited + lines[end:])


class ReleaseCheck(unittest.TestCase):
    def assertProblem(self, archive, words):
        problems = check_zip.check_archive(archive, VERSION, EXPECTED)
        self.assertTrue(any(words in problem for problem in problems), f"no problem naming {words!r}: {problems}")

    def testAcceptsTheArchiveTheBuildMade(self):
        self.assertEqual(check_zip.check_archive(ARCHIVE, VERSION, EXPECTED), [])

    def testRefusesEntriesDatedOtherwiseThanTheCommit(self):
        year, *rest = EXPECTED.date_time
        self.assertProblem(archive_of(members().items(), (year - 1, *rest)), "as its commit")

    def testRefusesEntriesOfTheFormatsOldFixedDate(self):
        self.assertProblem(archive_of(members().items(), (2000, 1, 1, 0, 0, 0)), "as its commit")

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

    def testRefusesAnotherVersionInTheExe(self):
        exe = members()["qav2lnk.exe"]
        four = check_zip.four_numbers(VERSION)
        other = four[:-1] + chr(ord(four[-1]) + 1)
        block = check_zip.PeFile(exe).resources()[check_zip.RT_VERSION][0][1]
        fixed_at = exe.find(block) + block.find(struct.pack("<I", check_zip.FIXED_FILE_INFO_SIGNATURE))
        identity = f'name="qav2lnk" version="{four}"'.encode("ascii")
        self.assertGreater(exe.find(identity), 0)
        cases = {
            "FileVersion": (with_version_text("FileVersion", four, other), "FileVersion"),
            "ProductVersion": (with_version_text("ProductVersion", four, other), "ProductVersion"),
            # dwFileVersionLS, 12 bytes into the fixed part: x.y.0.1
            "fixed file version": (with_exe(patched(exe, fixed_at + 12, struct.pack("<I", 1))), "fixed version"),
            # dwProductVersionLS, 20 bytes into it
            "fixed product version": (with_exe(patched(exe, fixed_at + 20, struct.pack("<I", 1))), "fixed version"),
            "manifest": (with_exe(exe.replace(identity, identity.replace(four.encode(), other.encode()))),
                         "manifest"),
        }
        for name, (archive, words) in cases.items():
            with self.subTest(name):
                self.assertProblem(archive, words)

    def testRefusesEnglishVersionTexts(self):
        exe = members()["qav2lnk.exe"]
        block = check_zip.PeFile(exe).resources()[check_zip.RT_VERSION][0][1]
        strings = check_zip.version_strings(block)[1]
        for key in check_zip.JAPANESE_VERSION_TEXTS:
            with self.subTest(key=key):
                # The text made ASCII letters of the same length.
                self.assertProblem(with_version_text(key, strings[key], "x" * len(strings[key])), f"{key} is")

    def testRefusesAnotherCopyright(self):
        copyright = EXPECTED.copyright
        self.assertProblem(with_version_text("LegalCopyright", copyright, copyright.replace("2", "1")),
                           "LegalCopyright")

    def testRefusesAReadmeWithoutTheLicence(self):
        licence_line = EXPECTED.licence.splitlines()[-1]
        self.assertIn(licence_line, readme_text())
        readme = readme_text().replace(licence_line, licence_line.lower())
        self.assertProblem(with_readme(readme_of(readme)), "licence")

    def testRefusesReadmeLinesWiderThan78Columns(self):
        cases = {
            "ascii": "x" * 79,
            "full width": "あ" * 39 + "x",
            "box drawing": "━" * 40,
        }
        for name, line in cases.items():
            with self.subTest(name):
                self.assertProblem(with_readme_line(line), "columns")
        for line in ("x" * 78, "あ" * 39, "━" * 38 + "xx"):
            with self.subTest(fits=line):
                self.assertEqual(check_zip.check_archive(with_readme_line(line), VERSION, EXPECTED), [])

    def testRefusesAReadmeNamingAFileTheArchiveLacks(self):
        cases = {
            "a sample list": "  例のリスト sample.dat で試せます。",
            "a settings file": "  設定は qav2lnk.ini に保存します。",
            "a help file": "  詳しくは help.txt をご覧ください。",
            "something that comes with it": "  付属の例のリストで試せます。",
            "something that comes with the exe": "  qav2lnk.exe に付属の例のリストを変換します。",
        }
        for name, line in cases.items():
            with self.subTest(name):
                self.assertProblem(with_readme_line(line), "line 2")
        for line in ("  qav.dat を選びます。", "  付属のファイルは qav2lnk.exe と readme.txt です。",
                     "  名前.lnk ができます。", f"  qav2lnk-{VERSION}.zip を展開します。"):
            with self.subTest(allowed=line):
                self.assertEqual(check_zip.check_archive(with_readme_line(line), VERSION, EXPECTED), [])

    def testRefusesAReadmeWithoutItsSections(self):
        cases = {
            "no ファイル構成": (renamed_heading("ファイル構成", "中身"), "no section ■ ファイル構成"),
            "no 注意": (renamed_heading("注意", "その他"), "no section ■ 注意"),
            "no 作者・配布元": (renamed_heading("作者・配布元", "作者"), "no section ■ 作者・配布元"),
            "out of order": (renamed_heading("仮", "ライセンス", renamed_heading(
                "ライセンス", "注意", renamed_heading("注意", "仮"))), "order"),
        }
        for name, (text, words) in cases.items():
            with self.subTest(name):
                self.assertProblem(with_readme(readme_of(text)), words)

    def testRefusesAReadmeWhoseFileListLacksAFileOfTheArchive(self):
        for name in check_zip.ENTRIES:
            with self.subTest(name):
                text = with_section_lines("ファイル構成", lambda lines: [line for line in lines if name not in line])
                self.assertProblem(with_readme(readme_of(text)), f"does not name {name}")

    def testRefusesAReadmeSilentOnTheCodePage(self):
        def without(words):
            return lambda lines: [line.replace(words, "") for line in lines]
        cases = {
            "動作環境 without the setting": ("動作環境", without(check_zip.CODE_PAGE_SETTING)),
            "動作環境 without 932": ("動作環境", without(check_zip.CODE_PAGE)),
            "動作環境 without the UTF-8 option": ("動作環境", without(check_zip.UTF8_OPTION)),
            "注意 without the warning": ("注意", without(check_zip.CODE_PAGE)),
        }
        for name, (heading, edit) in cases.items():
            with self.subTest(name):
                self.assertProblem(with_readme(readme_of(with_section_lines(heading, edit))), heading)

    def testRefusesAReadmeSilentOnReportingAFault(self):
        for words in (check_zip.FAULT_REPORT_PLACE,) + check_zip.FAULT_REPORT_DETAILS:
            with self.subTest(words):
                text = with_section_lines("作者・配布元", lambda lines: [line.replace(words, "") for line in lines])
                self.assertProblem(with_readme(readme_of(text)), f"how to report a fault ({words})")

    def testRefusesAReadmeWithoutThisVersionInItsHeadingOrHistory(self):
        lines = readme_text().split("\r\n")
        heading = "\r\n".join(lines[:check_zip.HEADING_LINES]).replace(f"バージョン {VERSION}", "バージョン x.xx")
        cases = {
            "heading": ("\r\n".join([heading] + lines[check_zip.HEADING_LINES:]), "heading"),
            "history": (with_section_lines("更新履歴", lambda lines: [line.replace(VERSION, "0.99") for line in lines]),
                        "更新履歴"),
        }
        for name, (text, words) in cases.items():
            with self.subTest(name):
                self.assertProblem(with_readme(readme_of(text)), words)

    def testRefusesAReadmeWithLfLineEnds(self):
        readme = members()["readme.txt"]
        self.assertProblem(with_readme(readme.replace(b"\r\n", b"\n")), "CRLF")

    def testRefusesAReadmeInAnotherEncodingOrWithoutItsMark(self):
        text = readme_text()
        cases = {
            "Shift-JIS": (text.encode("cp932", errors="replace"), "not UTF-8"),
            "UTF-8 without the mark": (text.encode("utf-8"), "byte order mark"),
            "UTF-16 with its mark": (("\ufeff" + text).encode("utf-16-le"), "not UTF-8"),
            "a second mark": (readme_of("\ufeff" + text), "after its start"),
        }
        for name, (readme, words) in cases.items():
            with self.subTest(name):
                self.assertProblem(with_readme(readme), words)

    def testRefusesAReleaseLineDatedOtherwiseThanTheEntries(self):
        year, month, day = EXPECTED.date_time[:3]
        date = f"{year:04d}-{month:02d}-{day:02d}"
        line = next(line for line in readme_text().split("\r\n") if line.strip().startswith(f"{VERSION} ({date})"))

        def dated(new):
            return with_section_lines("更新履歴", lambda lines: [old.replace(line, new) for old in lines])
        cases = {
            "another day": (dated(line.replace(date, f"{year - 1:04d}-{month:02d}-{day:02d}")), "dates version"),
            "no date": (dated(line.replace(f" ({date})", "")), "has no date"),
            "the placeholder left": (dated(line.replace(date, "@DATE@")), "still holds @DATE@"),
        }
        for name, (text, words) in cases.items():
            with self.subTest(name):
                self.assertProblem(with_readme(readme_of(text)), words)

    def testRefusesAReadmeWithoutTheVersion(self):
        readme = members()["readme.txt"].replace(VERSION.encode("ascii"), b"x.xx")
        self.assertProblem(with_readme(readme), "version")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit("usage: check_zip_test.py ZIP VERSION SOURCE_DIR")
    with open(sys.argv[1], "rb") as source:
        ARCHIVE = source.read()
    VERSION = sys.argv[2]
    EXPECTED = check_zip.expected_of(sys.argv[3])
    unittest.main(argv=sys.argv[:1], verbosity=2)
