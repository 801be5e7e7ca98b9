#!/usr/bin/env python3
"""Reads the release archive back: check_zip.py ZIP VERSION SOURCE_DIR [EXE DATE]

What a Windows user gets must be what we mean to ship:
- exactly qav2lnk.exe and readme.txt, in that order, both dated with the date
  of the commit SOURCE_DIR is checked out at (as git shows it);
- the exe a 32-bit (i386) GUI program that imports only DLLs every Windows
  has, with no link time inside (so a rebuild gives the same bytes), an icon
  group, a version resource whose fixed file and product versions and whose
  FileVersion and ProductVersion texts are VERSION as four numbers ("1.00" is
  1.0.0.0), whose description, product name and comments are Japanese and
  whose copyright is the one in SOURCE_DIR/LICENSE, and a manifest whose
  assemblyIdentity carries the same four numbers;
- readme.txt UTF-8 with a byte order mark (which Notepad reads as UTF-8 on
  every Windows, whatever its code page) and CRLF line ends, naming VERSION in
  its heading and its 更新履歴, whose line for VERSION carries the date of the
  archive's entries, holding the licence of SOURCE_DIR/LICENSE, with every
  section a user looks for (ファイル構成 naming each file of the archive,
  動作環境 and 注意 telling of the code page, 作者・配布元 telling where to
  report a fault and what to tell), no placeholder of its source left, no line
  wider than 78 columns (a wide character takes two) and no mention of a file
  the archive does not hold.
Given the archive's inputs (EXE as built, DATE as the build wrote it), it also
makes the archive again and requires the very same bytes.
Prints every problem found and exits 1 when there is one.
"""

import datetime
import io
import os
import re
import struct
import subprocess
import sys
import tempfile
import unicodedata
import zipfile

# DLLs that come with every Windows the program runs on. A mingw runtime DLL
# (libstdc++, libgcc, libwinpthread) would make the exe fail to start there.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
    "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "uuid.dll",
    "version.dll", "uxtheme.dll", "imm32.dll", "ntdll.dll",
}

MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
SUBSYSTEM_WINDOWS_GUI = 2
RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24
FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD

ENTRIES = ["qav2lnk.exe", "readme.txt"]
# The version texts Explorer shows in the file's properties, in Japanese.
JAPANESE_VERSION_TEXTS = ("FileDescription", "ProductName", "Comments")
JAPANESE = re.compile("[\u3040-\u30ff\u4e00-\u9fff]")
# The widest line, in columns, so that a window of 80 columns (Notepad's, a
# console's) shows every line whole; a wide character (kana, kanji, full-width
# forms, and those a Japanese font draws wide, such as box drawing) takes two.
README_COLUMNS = 78
WIDE = {"W", "F", "A"}
BYTE_ORDER_MARK = b"\xef\xbb\xbf"
# What the readme's source holds for make_zip.py to fill in.
PLACEHOLDERS = ("@LICENSE@", "@DATE@")
# A version's line in 更新履歴 begins "1.00 (YYYY-MM-DD)".
RELEASE_LINE = re.compile(r"\d+\.\d\d \((\d{4}-\d\d-\d\d)\)")
# Files the readme may name though the archive does not hold them: the
# launcher's list and the archive itself. Shortcuts (.lnk) and the program's
# temporary files (.tmp) are what it writes, and are not looked for.
NAMED_ELSEWHERE = {"qav.dat", "qav2lnk-{version}.zip"}
FILE_NAME = re.compile(r"[\w.-]+\.(?:exe|txt|dat|zip|ini|dll|cfg|csv|bat)\b", re.ASCII)
# Words that say a file comes with the program; a file of the archive must be
# named after them.
SHIPPED = re.compile("付属|同梱|添付|同封")
# The readme's sections, each a line "■ <heading>", in this order.
README_SECTIONS = ["概要", "ファイル構成", "動作環境", "インストールとアンインストール", "使い方",
                   "できあがるもの (例)", "ファイル名の扱い", "エラーの表示と意味", "注意", "ライセンス",
                   "免責事項", "更新履歴", "作者・配布元"]
SECTION_MARK = "■ "
# What a user on a system with another code page must be told: which setting
# it is, and its value; the warning the program shows is told in 注意 too.
CODE_PAGE_SETTING = "Unicode 対応ではないプログラムの言語"
CODE_PAGE = "932"
UTF8_OPTION = "UTF-8"
HEADING_LINES = 4
# Where a fault is reported (the place the zip came from), and what a report
# needs: the box's text, the list's size and the Windows version.
FAULT_REPORT_PLACE = "配布元"
FAULT_REPORT_DETAILS = ("メッセージの文章", "サイズ", "Windows のバージョン")


class Expected:
    """What the archive must carry besides its version: the licence text, and
    the date of its entries as (year, month, day, hour, minute, second)."""

    def __init__(self, licence, date_time):
        self.licence = licence
        self.date_time = date_time

    @property
    def copyright(self):
        return next(line for line in self.licence.splitlines() if line.startswith("Copyright"))


class Problem(Exception):
    pass


class PeFile:
    """The parts of a PE image the checks need, read with bounds checks."""

    def __init__(self, data):
        self.data = data
        if self.u16(0) != 0x5A4D:
            raise Problem("qav2lnk.exe: no MZ header")
        pe = self.u32(0x3C)
        if self.bytes(pe, 4) != b"PE\0\0":
            raise Problem("qav2lnk.exe: no PE signature")
        # File header (20 bytes) after the signature.
        self.machine = self.u16(pe + 4)
        section_count = self.u16(pe + 6)
        self.time_stamp = self.u32(pe + 8)
        optional_size = self.u16(pe + 20)
        optional = pe + 24
        self.magic = self.u16(optional)
        if self.magic != PE32_MAGIC:
            raise Problem(f"qav2lnk.exe: optional header magic {self.magic:#x}, not PE32 ({PE32_MAGIC:#x})")
        # PE32 optional header: Subsystem at 68, NumberOfRvaAndSizes at 92,
        # the data directories (RVA, size) from 96.
        self.subsystem = self.u16(optional + 68)
        directory_count = self.u32(optional + 92)
        self.directories = [
            (self.u32(optional + 96 + 8 * index), self.u32(optional + 100 + 8 * index))
            for index in range(min(directory_count, 16))
        ]
        # Section table: 40 bytes each; VirtualSize 8, VirtualAddress 12,
        # SizeOfRawData 16, PointerToRawData 20.
        table = optional + optional_size
        self.sections = []
        for index in range(section_count):
            base = table + 40 * index
            self.sections.append(
                (self.u32(base + 12), max(self.u32(base + 8), self.u32(base + 16)), self.u32(base + 20))
            )

    def bytes(self, offset, count):
        if offset < 0 or count > len(self.data) - offset:
            raise Problem(f"qav2lnk.exe: read of {count} bytes at {offset:#x} past its end")
        return self.data[offset:offset + count]

    def u16(self, offset):
        return struct.unpack_from("<H", self.bytes(offset, 2))[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.bytes(offset, 4))[0]

    def offset_of(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + (rva - address)
        raise Problem(f"qav2lnk.exe: address {rva:#x} lies in no section")

    def c_string(self, rva):
        start = self.offset_of(rva)
        end = self.data.find(b"\0", start)
        if end < 0:
            raise Problem("qav2lnk.exe: unterminated name")
        return self.data[start:end].decode("ascii", "replace")

    def imported_dlls(self):
        rva, size = self.directories[1] if len(self.directories) > 1 else (0, 0)
        if rva == 0 or size == 0:
            return []
        names = []
        descriptor = self.offset_of(rva)
        # Import descriptors of 20 bytes, Name at 12, ended by an all-zero one.
        while True:
            fields = struct.unpack_from("<5I", self.bytes(descriptor, 20))
            if fields == (0, 0, 0, 0, 0):
                return names
            names.append(self.c_string(fields[3]))
            descriptor += 20

    def resources(self):
        """{type id: [(name id, data bytes)]} of the resource tree's first level ids."""
        rva, size = self.directories[2] if len(self.directories) > 2 else (0, 0)
        if rva == 0 or size == 0:
            return {}
        root = self.offset_of(rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.bytes(directory + 12, 4))
            for index in range(named + numbered):
                ident, target = struct.unpack_from("<II", self.bytes(directory + 16 + 8 * index, 8))
                yield ident, target

        found = {}
        for type_id, type_target in entries(root):
            if not type_target & 0x80000000:
                continue
            for name_id, name_target in entries(root + (type_target & 0x7FFFFFFF)):
                leaf = name_target
                # Descend through the language level to the data entry.
                while leaf & 0x80000000:
                    first = next(entries(root + (leaf & 0x7FFFFFFF)), None)
                    if first is None:
                        break
                    leaf = first[1]
                if leaf & 0x80000000:
                    continue
                data_rva, data_size = struct.unpack_from("<II", self.bytes(root + leaf, 8))
                found.setdefault(type_id, []).append(
                    (name_id, self.bytes(self.offset_of(data_rva), data_size))
                )
        return found


def four_numbers(version):
    """"1.00" as the version resource has it: "1.0.0.0"."""
    major, minor = (int(part) for part in version.split("."))
    return f"{major}.{minor}.0.0"


def manifest_version(manifest):
    """The version attribute of the manifest's own assemblyIdentity (the first
    one; the dependencies' come after it), or None."""
    text = manifest.decode("utf-8", "replace")
    identity = re.search(r"<assemblyIdentity\b[^>]*>", text)
    if identity is None:
        return None
    version = re.search(r'\bversion="([^"]*)"', identity.group(0))
    return version.group(1) if version else None


def version_strings(block):
    """The fixed file info's versions and the string table of a VS_VERSIONINFO."""
    strings = {}
    fixed = None

    def walk(offset, end, depth):
        nonlocal fixed
        while offset + 6 <= end:
            length, value_length, value_type = struct.unpack_from("<HHH", block, offset)
            if length == 0:
                return
            node_end = min(offset + length, end)
            key_start = offset + 6
            key_end = key_start
            while key_end + 1 < node_end and block[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = block[key_start:key_end].decode("utf-16-le", "replace")
            value = (key_end + 2 + 3) & ~3
            if depth == 0:
                if value + 52 <= node_end and struct.unpack_from("<I", block, value)[0] == FIXED_FILE_INFO_SIGNATURE:
                    fixed = struct.unpack_from("<IIII", block, value + 8)
                walk((value + value_length + 3) & ~3, node_end, 1)
            elif value_type == 1 and depth >= 3:
                text = block[value:value + 2 * value_length].decode("utf-16-le", "replace")
                strings[key] = text.rstrip("\0")
            else:
                children = value + (2 * value_length if value_type == 1 else value_length)
                walk((children + 3) & ~3, node_end, depth + 1)
            offset = (offset + length + 3) & ~3

    walk(0, len(block), 0)
    return fixed, strings


def check_exe(data, version, expected_copyright):
    problems = []
    try:
        pe = PeFile(data)
    except Problem as problem:
        return [str(problem)]
    if pe.machine != MACHINE_I386:
        problems.append(f"qav2lnk.exe: machine {pe.machine:#x}, not i386 ({MACHINE_I386:#x})")
    if pe.subsystem != SUBSYSTEM_WINDOWS_GUI:
        problems.append(f"qav2lnk.exe: subsystem {pe.subsystem}, not the Windows GUI ({SUBSYSTEM_WINDOWS_GUI})")
    if pe.time_stamp != 0:
        problems.append(f"qav2lnk.exe: carries its link time ({pe.time_stamp}); a rebuild would differ")
    try:
        dlls = pe.imported_dlls()
        if not dlls:
            problems.append("qav2lnk.exe: imports nothing")
        foreign = sorted(name for name in dlls if name.lower() not in SYSTEM_DLLS)
        if foreign:
            problems.append(f"qav2lnk.exe: imports DLLs Windows does not have: {', '.join(foreign)}")
        resources = pe.resources()
    except Problem as problem:
        return problems + [str(problem)]
    if not resources.get(RT_GROUP_ICON) or not resources.get(RT_ICON):
        problems.append("qav2lnk.exe: has no icon group")
    versions = resources.get(RT_VERSION)
    if not versions:
        problems.append("qav2lnk.exe: has no version resource")
    else:
        fixed, strings = version_strings(versions[0][1])
        major, minor = (int(part) for part in version.split("."))
        expected = (major << 16 | minor, 0)
        if fixed is None:
            problems.append("qav2lnk.exe: version resource without its fixed part")
        elif (fixed[0], fixed[1]) != expected or (fixed[2], fixed[3]) != expected:
            problems.append(f"qav2lnk.exe: fixed version {fixed}, not {version}")
        for key in ("FileVersion", "ProductVersion"):
            if strings.get(key) != four_numbers(version):
                problems.append(f"qav2lnk.exe: {key} is {strings.get(key)!r}, not {four_numbers(version)!r} "
                                f"(version {version})")
        for key in JAPANESE_VERSION_TEXTS:
            if not JAPANESE.search(strings.get(key, "")):
                problems.append(f"qav2lnk.exe: {key} is {strings.get(key)!r}, not Japanese")
        if strings.get("LegalCopyright") != expected_copyright:
            problems.append(f"qav2lnk.exe: LegalCopyright is {strings.get('LegalCopyright')!r}, "
                            f"not {expected_copyright!r} as in LICENSE")
    manifests = resources.get(RT_MANIFEST)
    if not manifests:
        problems.append("qav2lnk.exe: has no manifest")
    elif manifest_version(manifests[0][1]) != four_numbers(version):
        problems.append(f"qav2lnk.exe: the manifest's assemblyIdentity version is "
                        f"{manifest_version(manifests[0][1])!r}, not {four_numbers(version)!r} (version {version})")
    return problems


def readme_sections(lines):
    """{heading: the lines of its section} of the readme's lines, and the
    headings in their order."""
    sections = {}
    order = []
    current = None
    for line in lines:
        if line.startswith(SECTION_MARK):
            current = line[len(SECTION_MARK):].strip()
            order.append(current)
            sections[current] = []
        elif current is not None:
            sections[current].append(line)
    return sections, order


def columns_of(line):
    return sum(2 if unicodedata.east_asian_width(character) in WIDE else 1 for character in line)


def check_sections(lines, version, date_time):
    problems = []
    sections, order = readme_sections(lines)
    missing = [heading for heading in README_SECTIONS if heading not in sections]
    for heading in missing:
        problems.append(f"readme.txt: has no section ■ {heading}")
    present = [heading for heading in order if heading in README_SECTIONS]
    if not missing and present != README_SECTIONS:
        problems.append(f"readme.txt: its sections come in the order {present}, not {README_SECTIONS}")
    # The heading: the banner's lines before the first section.
    if not any(f"バージョン {version}" in line for line in lines[:HEADING_LINES]):
        problems.append(f"readme.txt: its heading does not say バージョン {version}")
    if "ファイル構成" in sections:
        named = set(FILE_NAME.findall("\n".join(sections["ファイル構成"])))
        for name in ENTRIES:
            if name not in named:
                problems.append(f"readme.txt: ■ ファイル構成 does not name {name}, a file of the archive")
    if "動作環境" in sections:
        body = "\n".join(sections["動作環境"])
        for words in (CODE_PAGE_SETTING, CODE_PAGE, UTF8_OPTION):
            if words not in body:
                problems.append(f"readme.txt: ■ 動作環境 does not tell of the code page ({words})")
    if "注意" in sections and CODE_PAGE not in "\n".join(sections["注意"]):
        problems.append(f"readme.txt: ■ 注意 does not tell of the warning on a code page other than {CODE_PAGE}")
    if "作者・配布元" in sections:
        body = "\n".join(sections["作者・配布元"])
        for words in (FAULT_REPORT_PLACE,) + FAULT_REPORT_DETAILS:
            if words not in body:
                problems.append(f"readme.txt: ■ 作者・配布元 does not tell how to report a fault ({words})")
    if "更新履歴" in sections:
        released = [line.strip() for line in sections["更新履歴"] if line.strip().startswith(version + " ")]
        if not released:
            problems.append(f"readme.txt: ■ 更新履歴 has no line for version {version}")
        else:
            dated = RELEASE_LINE.match(released[0])
            expected = "{:04d}-{:02d}-{:02d}".format(*date_time[:3])
            if dated is None:
                problems.append(f"readme.txt: ■ 更新履歴's line for version {version} has no date "
                                f"\"{version} (YYYY-MM-DD)\": {released[0]}")
            elif dated.group(1) != expected:
                problems.append(f"readme.txt: ■ 更新履歴 dates version {version} {dated.group(1)}, "
                                f"not {expected} as the archive's entries")
    return problems


def check_readme(data, version, licence, date_time):
    """The problems of the readme DATA, whose entry is dated DATE_TIME."""
    problems = []
    if not data.startswith(BYTE_ORDER_MARK):
        problems.append("readme.txt: does not start with UTF-8's byte order mark (Notepad would guess its code page)")
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        return problems + [f"readme.txt: not UTF-8: {error}"]
    text = text.removeprefix("\ufeff")
    if "\ufeff" in text:
        problems.append("readme.txt: holds a byte order mark after its start")
    for placeholder in PLACEHOLDERS:
        if placeholder in text:
            problems.append(f"readme.txt: still holds {placeholder}, which make_zip.py fills in")
    if text.replace("\r\n", "") .count("\n") or text.replace("\r\n", "").count("\r"):
        problems.append("readme.txt: has line ends other than CRLF")
    if not text.endswith("\r\n"):
        problems.append("readme.txt: its last line has no line end")
    if version not in text:
        problems.append(f"readme.txt: does not name version {version}")
    if licence.replace("\n", "\r\n") not in text:
        problems.append("readme.txt: does not hold the licence as LICENSE has it")
    known = set(ENTRIES) | {name.format(version=version) for name in NAMED_ELSEWHERE}
    lines = text.split("\r\n")
    problems += check_sections(lines, version, date_time)
    for number, line in enumerate(lines, 1):
        columns = columns_of(line)
        if columns > README_COLUMNS:
            problems.append(f"readme.txt: line {number} takes {columns} columns, more than {README_COLUMNS}")
        for name in FILE_NAME.findall(line):
            if name not in known:
                problems.append(f"readme.txt: line {number} names {name}, which the archive does not hold")
        shipped = SHIPPED.search(line)
        if shipped and not any(name in line[shipped.end():] for name in ENTRIES):
            problems.append(f"readme.txt: line {number} speaks of something that comes with the program "
                            f"but names no file of the archive: {line.strip()}")
    return problems


def check_archive(zip_bytes, version, expected):
    try:
        archive = zipfile.ZipFile(io.BytesIO(zip_bytes))
    except zipfile.BadZipFile as error:
        return [f"not a zip archive: {error}"]
    names = archive.namelist()
    if names != ENTRIES:
        return [f"holds {names}, not {ENTRIES}"]
    bad = archive.testzip()
    if bad is not None:
        return [f"{bad}: damaged in the archive"]
    problems = []
    # The format keeps even seconds only.
    year, month, day, hour, minute, second = expected.date_time
    date_time = (year, month, day, hour, minute, second - second % 2)
    for info in archive.infolist():
        if info.date_time != date_time:
            problems.append(f"{info.filename}: dated {info.date_time}, not {date_time} as its commit "
                            "(a build from before the last commit?)")
    return (problems + check_exe(archive.read("qav2lnk.exe"), version, expected.copyright)
            + check_readme(archive.read("readme.txt"), version, expected.licence,
                           archive.getinfo("readme.txt").date_time))


def expected_of(source_dir):
    """The licence in LICENSE, and the commit's date as git shows it in the
    committer's time zone."""
    with open(os.path.join(source_dir, "LICENSE"), encoding="utf-8") as source:
        licence = source.read()
    shown = subprocess.run(["git", "-C", source_dir, "show", "-s", "--format=%cd", "--date=iso-strict"],
                           capture_output=True, text=True, check=True).stdout.strip()
    date = datetime.datetime.strptime(shown[:19], "%Y-%m-%dT%H:%M:%S")
    return Expected(licence, tuple(date.timetuple()[:6]))


def check_rebuild(zip_bytes, source_dir, exe_path, date_path):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import make_zip

    with tempfile.TemporaryDirectory() as folder:
        again = os.path.join(folder, "again.zip")
        make_zip.main(["make_zip.py", again, exe_path, os.path.join(source_dir, "release", "readme.txt"),
                       os.path.join(source_dir, "LICENSE"), date_path])
        with open(again, "rb") as rebuilt:
            if rebuilt.read() != zip_bytes:
                return ["made again from the same inputs, the archive has other bytes"]
    return []


def main(argv):
    if len(argv) not in (4, 6):
        raise SystemExit("usage: check_zip.py ZIP VERSION SOURCE_DIR [EXE DATE]")
    zip_path, version, source_dir = argv[1:4]
    with open(zip_path, "rb") as archive:
        zip_bytes = archive.read()
    problems = check_archive(zip_bytes, version, expected_of(source_dir))
    if len(argv) == 6:
        problems += check_rebuild(zip_bytes, source_dir, argv[4], argv[5])
    for problem in problems:
        print(f"check_zip: {zip_path}: {problem}")
    if problems:
        return 1
    print(f"check_zip: {zip_path}: a 32-bit GUI qav2lnk.exe {version} ({four_numbers(version)} in its "
          "version block and manifest) with its icon, system DLLs only and Japanese version texts; "
          f"readme.txt in UTF-8 with its byte order mark and CRLF, {README_COLUMNS} columns, every section, "
          "with the licence, its version's line dated as its entries; "
          "dated as the commit; the same bytes when made again")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
