// The removal of a LinkInfo that does not name the target, over files laid
// out as the shell link object under Wine writes them, built here byte by
// byte: which LinkInfos go, which stay, and that a damaged file is kept as it
// is and never read past its end.
#include "linkfile/LinkInfoRemoval.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LinkFileReader.h"
#include "tests/support/LinkReadBack.h"
#include "tests/support/TempFolder.h"

namespace {

void PutU16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutU32(std::string& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

void SetU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  std::string word;
  PutU32(word, value);
  bytes.replace(offset, 4, word);
}

std::string Utf16Bytes(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) PutU16(out, unit);
  return out;
}

// A LinkInfo as the shell link object writes it, any field overridable.
struct LinkInfoFields {
  std::uint32_t headerSize = 0x1C;
  std::uint32_t flags = 1;
  std::string localPath;
  std::string suffix;
  std::u16string unicodeLocalPath;  // written when the header is 0x24
};

std::string LinkInfoBytes(const LinkInfoFields& fields) {
  std::string volume;
  PutU32(volume, 0x11);  // VolumeID size
  PutU32(volume, 3);     // DRIVE_FIXED
  PutU32(volume, 0);     // serial
  PutU32(volume, 0x10);  // label offset
  volume.push_back('\0');
  const std::uint32_t volumeOffset = fields.headerSize;
  const std::uint32_t localOffset = volumeOffset + static_cast<std::uint32_t>(volume.size());
  const std::uint32_t suffixOffset = localOffset + static_cast<std::uint32_t>(fields.localPath.size() + 1);
  const std::uint32_t unicodeOffset = suffixOffset + static_cast<std::uint32_t>(fields.suffix.size() + 1);
  std::string body = volume + fields.localPath + '\0' + fields.suffix + '\0';
  if (fields.headerSize >= 0x24 && !fields.unicodeLocalPath.empty()) {
    body += Utf16Bytes(fields.unicodeLocalPath) + std::string(2, '\0') + std::string(2, '\0');
  }
  std::string header;
  PutU32(header, fields.headerSize + static_cast<std::uint32_t>(body.size()));
  PutU32(header, fields.headerSize);
  PutU32(header, fields.flags);
  PutU32(header, volumeOffset);
  PutU32(header, localOffset);
  PutU32(header, 0);  // no network part
  PutU32(header, suffixOffset);
  if (fields.headerSize >= 0x24) {
    PutU32(header, fields.unicodeLocalPath.empty() ? 0 : unicodeOffset);
    PutU32(header, fields.unicodeLocalPath.empty() ? 0 : unicodeOffset + 2 * static_cast<std::uint32_t>(
                                                                           fields.unicodeLocalPath.size() + 1));
  }
  header.resize(fields.headerSize, '\0');
  return header + body;
}

// One file entry as Wine writes it: the ANSI name, then its own block of the
// long name (no 0xBEEF0004 signature), the block's offset last.
std::string FileEntry(std::uint8_t type, const std::string& ansiName, std::u16string_view longName) {
  std::string item;
  item.push_back(static_cast<char>(type));
  item.push_back('\0');
  PutU32(item, 0);                               // size
  PutU32(item, 0);                               // date and time
  PutU16(item, type == 0x31 ? 0x10 : 0);         // attributes
  item += ansiName + '\0';
  if (item.size() % 2 != 0) item.push_back('\0');  // the size field makes it even
  const std::size_t blockOffset = item.size() + 2;
  std::string block;
  PutU16(block, static_cast<std::uint32_t>(0x14 + 2 * (longName.size() + 1) + 2));
  block += std::string(0x12, '\0');
  block += Utf16Bytes(longName) + std::string(2, '\0');
  PutU16(block, static_cast<std::uint32_t>(blockOffset));
  item += block;
  std::string sized;
  PutU16(sized, static_cast<std::uint32_t>(item.size() + 2));
  return sized + item;
}

std::string IdListBytes(bool withItems) {
  std::string items;
  if (withItems) {
    items += std::string("\x14\x00\x1F\x00\xE0\x4F\xD0\x20\xEA\x3A\x69\x10\xA2\xD8\x08\x00\x2B\x30\x30\x9D", 20);
    std::string volume = std::string("\x19\x00\x23", 3) + "C:\\";
    volume.resize(0x19, '\0');
    items += volume;
    items += FileEntry(0x31, "???", u"ツール");
    items += FileEntry(0x32, "??.exe", u"表示.exe");
  }
  items += std::string(2, '\0');
  std::string list;
  PutU16(list, static_cast<std::uint32_t>(items.size()));
  return list + items;
}

constexpr std::uint32_t kWineFlags = 0x01 | 0x02 | 0x20 | 0x80;  // ID list, LinkInfo, arguments, Unicode

struct LinkParts {
  std::string header;
  std::string idList;
  std::string linkInfo;
  std::string rest;  // arguments and the terminal block
  std::string Whole() const { return header + idList + linkInfo + rest; }
};

LinkParts WineLink(const LinkInfoFields& info, std::uint32_t flags = kWineFlags, bool idListItems = true) {
  LinkParts parts;
  PutU32(parts.header, 0x4C);
  parts.header += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  PutU32(parts.header, flags);
  parts.header.resize(0x3C, '\0');
  PutU32(parts.header, 1);  // SW_SHOWNORMAL
  parts.header.resize(0x4C, '\0');
  parts.idList = (flags & 0x01) != 0 ? IdListBytes(idListItems) : std::string();
  parts.linkInfo = (flags & 0x02) != 0 ? LinkInfoBytes(info) : std::string();
  const std::u16string arguments = u"/開く 表.txt";
  PutU16(parts.rest, static_cast<std::uint32_t>(arguments.size()));
  parts.rest += Utf16Bytes(arguments);
  PutU32(parts.rest, 0);
  return parts;
}

// The system's code page as the shell read the path: bytes widened one by
// one, as 1252 reads "?" and ASCII.
std::u16string ReadAsLatin(std::string_view ansi) {
  std::u16string out;
  for (const char byte : ansi) out.push_back(static_cast<unsigned char>(byte));
  return out;
}

// A code page of two-byte characters for "表" (95 5C), the rest byte by
// byte: a reader whose answer differs from the bytes' own.
std::u16string ReadAsShiftJisOfOneCharacter(std::string_view ansi) {
  std::u16string out;
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (ansi.substr(i, 2) == "\x95\x5C") {
      out.push_back(u'表');
      ++i;
    } else {
      out.push_back(static_cast<unsigned char>(ansi[i]));
    }
  }
  return out;
}

const std::u16string kTarget = u"C:\\ツール\\表示.exe";

struct RemovalCase {
  const char* label;
  LinkParts link;
  std::u16string target;
  bool removed;
  linkfile::AnsiPathReader readAnsi = ReadAsLatin;
};

LinkInfoFields AnsiPath(std::string path, std::string suffix = "") {
  LinkInfoFields fields;
  fields.localPath = std::move(path);
  fields.suffix = std::move(suffix);
  return fields;
}

LinkInfoFields WithUnicodeOffsets(LinkInfoFields fields, std::u16string unicodePath) {
  fields.headerSize = 0x24;
  fields.unicodeLocalPath = std::move(unicodePath);
  return fields;
}

LinkInfoFields WithFlags(LinkInfoFields fields, std::uint32_t flags) {
  fields.flags = flags;
  return fields;
}

std::vector<RemovalCase> RemovalCases() {
  return {
      {"question marks for what the code page lacks: removed", WineLink(AnsiPath("C:\\???\\??.exe")), kTarget, true},
      {"a path that names the target stays", WineLink(AnsiPath("C:\\Tools\\calc.exe")), u"C:\\Tools\\calc.exe",
       false},
      {"a path that differs only in the case of its letters stays", WineLink(AnsiPath("c:\\TOOLS\\calc.exe")),
       u"C:\\Tools\\Calc.exe", false},
      {"case is not folded beyond A to Z", WineLink(AnsiPath("C:\\a.exe")), u"C:\\\uFF41.exe", true},
      {"a path and suffix that name the target together stay", WineLink(AnsiPath("C:\\Tools\\", "calc.exe")),
       u"C:\\Tools\\calc.exe", false},
      {"a suffix is part of the path compared", WineLink(AnsiPath("C:\\Tools\\", "other.exe")),
       u"C:\\Tools\\calc.exe", true},
      {"the path read by the system's code page names the target", WineLink(AnsiPath("C:\\\x95\x5C.exe")),
       u"C:\\表.exe", false, ReadAsShiftJisOfOneCharacter},
      {"the same bytes read by another code page do not", WineLink(AnsiPath("C:\\\x95\x5C.exe")), u"C:\\表.exe",
       true},
      {"a Unicode local path keeps the LinkInfo",
       WineLink(WithUnicodeOffsets(AnsiPath("C:\\???\\??.exe"), kTarget)), kTarget, false},
      {"a long header without a Unicode path is removed",
       WineLink(WithUnicodeOffsets(AnsiPath("C:\\???\\??.exe"), u"")), kTarget, true},
      {"a LinkInfo without a local path stays", WineLink(WithFlags(AnsiPath("C:\\???\\??.exe"), 2)), kTarget, false},
      {"no ID list: the LinkInfo is all there is, it stays", WineLink(AnsiPath("C:\\???\\??.exe"), kWineFlags & ~1u),
       kTarget, false},
      {"an ID list of no items: it stays", WineLink(AnsiPath("C:\\???\\??.exe"), kWineFlags, false), kTarget, false},
      {"ForceNoLinkInfo: readers pass it by, it stays", WineLink(AnsiPath("C:\\???\\??.exe"), kWineFlags | 0x100),
       kTarget, false},
      {"no LinkInfo: nothing to remove", WineLink(AnsiPath(""), kWineFlags & ~2u), kTarget, false},
      {"an empty path for an empty target stays", WineLink(AnsiPath("")), u"", false},
  };
}

void PrintTo(const RemovalCase& c, std::ostream* out) { *out << c.label; }

class LinkInfoRemoval : public testing::TestWithParam<RemovalCase> {};

TEST_P(LinkInfoRemoval, RemovesOnlyALinkInfoThatDoesNotNameTheTarget) {
  const RemovalCase& c = GetParam();
  const std::string whole = c.link.Whole();
  const std::optional<std::string> without = linkfile::WithoutLinkInfoNotNamingTarget(whole, c.target, c.readAnsi);
  ASSERT_EQ(without.has_value(), c.removed);
  if (!c.removed) return;
  // Every byte but the LinkInfo and its flag as the object wrote it.
  std::string expected = c.link.header + c.link.idList + c.link.rest;
  SetU32(expected, 0x14, kWineFlags & ~2u);
  EXPECT_EQ(*without, expected);
  const testsupport::LinkFile read = testsupport::ParseLinkFile(*without);
  EXPECT_FALSE(read.linkInfo.has_value());
  ASSERT_TRUE(read.idList.has_value());
  EXPECT_EQ(testsupport::IdListPath(*read.idList), kTarget) << "the ID list still names the target";
  ASSERT_TRUE(read.arguments.has_value());
  EXPECT_EQ(read.arguments->value, u"/開く 表.txt");
  EXPECT_TRUE(read.hasTerminalBlock);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkInfoRemoval, testing::ValuesIn(RemovalCases()), testsupport::LabelName());

// A file cut anywhere before its LinkInfo's end is kept as it is (nothing
// to take out can be told); cut after it, the rest is not looked at.
TEST(LinkInfoRemovalOfDamagedFiles, KeepsAFileCutBeforeTheLinkInfosEnd) {
  const LinkParts link = WineLink(AnsiPath("C:\\???\\??.exe"));
  const std::string whole = link.Whole();
  const std::size_t linkInfoEnd = link.header.size() + link.idList.size() + link.linkInfo.size();
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    SCOPED_TRACE(size);
    // A copy of its own, so that a read past the end is one the sanitizers see.
    const std::string cut = whole.substr(0, size);
    const auto without = linkfile::WithoutLinkInfoNotNamingTarget(cut, kTarget, ReadAsLatin);
    EXPECT_EQ(without.has_value(), size >= linkInfoEnd);
    if (without) {
      EXPECT_EQ(without->size(), size - link.linkInfo.size());
    }
  }
}

struct DamageCase {
  const char* label;
  std::size_t offset;  // from the LinkInfo's start, or from the file's with fileOffset
  std::uint32_t value;
  bool fileOffset = false;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.label; }

class LinkInfoRemovalOfDamage : public testing::TestWithParam<DamageCase> {};

// A field that breaks the layout: the file is kept as it is.
TEST_P(LinkInfoRemovalOfDamage, KeepsTheFile) {
  const DamageCase& c = GetParam();
  const LinkParts link = WineLink(AnsiPath("C:\\???\\??.exe"));
  std::string damaged = link.Whole();
  SetU32(damaged, c.fileOffset ? c.offset : link.header.size() + link.idList.size() + c.offset, c.value);
  EXPECT_FALSE(linkfile::WithoutLinkInfoNotNamingTarget(damaged, kTarget, ReadAsLatin).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkInfoRemovalOfDamage,
    testing::Values(DamageCase{"header size is not 0x4C", 0, 0x4D, true},
                    DamageCase{"ID list size runs past the end", 0x4C, 0xFFF0, true},
                    DamageCase{"first item larger than the ID list", 0x4E, 0x0FFF, true},
                    DamageCase{"LinkInfo size runs past the end", 0, 0x10000},
                    DamageCase{"LinkInfo size smaller than its header", 0, 0x1B},
                    DamageCase{"LinkInfo size the largest number", 0, 0xFFFFFFFF},
                    DamageCase{"header size larger than the LinkInfo", 4, 0x1000},
                    DamageCase{"header size smaller than its fields", 4, 0x10},
                    DamageCase{"local path offset inside the header", 0x10, 0x08},
                    DamageCase{"local path offset past the LinkInfo", 0x10, 0x1000},
                    DamageCase{"local path offset the largest number", 0x10, 0xFFFFFFFF},
                    DamageCase{"suffix offset past the LinkInfo", 0x18, 0x1000},
                    DamageCase{"suffix offset inside the header", 0x18, 0x04}),
    testsupport::LabelName());

// A path whose NUL lies only after the LinkInfo's end is not read there.
TEST(LinkInfoRemovalOfDamagedFiles, KeepsAPathThatRunsPastTheLinkInfo) {
  const LinkParts link = WineLink(AnsiPath("C:\\???\\??.exe"));
  std::string info = link.linkInfo;
  info.back() = 'x';  // the suffix's NUL
  info[info.size() - 2] = 'x';  // the local path's NUL
  const std::string damaged = link.header + link.idList + info + link.rest;
  EXPECT_FALSE(linkfile::WithoutLinkInfoNotNamingTarget(damaged, kTarget, ReadAsLatin).has_value());
}

// The tests' read-back of a shortcut without its LinkInfo: GetPath under
// Wine and lnkinfo give no target then, and the read-back takes the one the
// ID list names, as the shell does.
TEST(LinkInfoRemovalReadBack, TakesTheTargetFromTheIdList) {
  const std::optional<std::string> without = linkfile::WithoutLinkInfoNotNamingTarget(
      WineLink(AnsiPath("C:\\???\\??.exe")).Whole(), kTarget, ReadAsLatin);
  ASSERT_TRUE(without.has_value());
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\removed.lnk";
  testsupport::WriteFileBytes(path, *without);
  EXPECT_EQ(testsupport::TargetWithoutLinkInfo(*without), kTarget);
  const auto read = testsupport::ReadLinkProperties(path);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Path, platform::Utf16ToAnsi(kTarget));
  EXPECT_EQ(platform::AnsiToUtf16(read->Arguments), u"/開く 表.txt");
  // A file that keeps its LinkInfo is read from it.
  EXPECT_FALSE(testsupport::TargetWithoutLinkInfo(WineLink(AnsiPath("C:\\???\\??.exe")).Whole()).has_value());
}

}  // namespace
