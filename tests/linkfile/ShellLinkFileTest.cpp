/*
 * Checks the bytes SerializeShellLink makes of a ShellLinkProperties: one test compares them with
 * a reference in hex, and the others, up to the last group, parse them back with ParseLinkFile and
 * look at the fields. Paths and texts go in as code page bytes. Two 16-bit fields set the limits:
 * a text is cut to what its count can hold, while an ID list too large for its size field is left
 * out and LinkInfo alone carries the path. The last group serializes the same properties through
 * two sets of functions and requires equal bytes.
 */
#include "linkfile/ShellLinkFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LinkFileReader.h"

using linkfile::ShellLinkProperties;
using testsupport::LinkFile;
using testsupport::ParseLinkFile;

namespace {

// As the posix build's shell link object passes it.
const linkfile::AnsiCodePageFunctions kCp932{platform::AnsiToUtf16, platform::IsLeadByte, true};
// The same code page with every text through the converter.
const linkfile::AnsiCodePageFunctions kCp932Converted{platform::AnsiToUtf16, platform::IsLeadByte, false};

std::string Serialize(const ShellLinkProperties& properties) {
  return linkfile::SerializeShellLink(properties, kCp932);
}

// Each pair of hex digits makes one byte: "1F" gives 1 * 16 + 15 = 31. Anything else is skipped,
// so the reference can be spaced by field. Pairs may span a space but not two lines, since `high`
// starts anew with each line and a digit left over at its end is dropped.
std::string FromHex(const std::vector<const char*>& lines) {
  std::string bytes;
  for (const char* line : lines) {
    int high = -1;
    for (const char* c = line; *c != '\0'; ++c) {
      // The cast is needed because the <cctype> functions are undefined for negative values other
      // than EOF, which a char above 0x7F can be.
      if (!std::isxdigit(static_cast<unsigned char>(*c))) continue;
      const int digit = std::isdigit(static_cast<unsigned char>(*c)) ? *c - '0' : (std::tolower(*c) - 'a' + 10);
      if (high < 0) {
        high = digit;
      } else {
        bytes.push_back(static_cast<char>(high * 16 + digit));
        high = -1;
      }
    }
  }
  return bytes;
}

// Starts a new row every 16 bytes, so that a failed comparison of two dumps can show the rows that
// differ instead of one endless line.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out += "\n";
    const auto byte = static_cast<unsigned char>(bytes[i]);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
    out += ' ';
  }
  return out;
}

}  // namespace

// A shortcut known to load in Wine and to read back correctly through lnkinfo,
// written out here field by field.
TEST(ShellLinkFile, WritesTheReferenceFileByteForByte) {
  // The sizes in the dump depend on each other. The ID list counts 0xA5 = 165 bytes: items of 20,
  // 25, 54 and 64 and the 2 of the terminator, but not its own size field. In LinkInfo the 0x11
  // bytes of the VolumeID start at 0x1C, so the path starts at 0x2D; its 17 characters and NUL put
  // the suffix at 0x3F and the end at 0x40.
  const std::string expected = FromHex({
      "4C000000 01140200 00000000 C0000000 00000046",  // header size, CLSID_ShellLink
      "F3000000 00000000",                             // flags, attributes
      "00000000 00000000 00000000 00000000 00000000 00000000",  // three times
      "00000000 03000000 07000000",                    // size, icon index 3, show command 7
      "0000 0000 00000000 00000000",                   // hot key, reserved
      "A500",                                          // ID list size
      "1400 1F 50 E04FD020EA3A6910A2D808002B30309D",   // My Computer
      "1900 2F 433A5C 00000000000000000000 000000000000000000",  // C:\ padded
      "3600 31 00 00000000 0000 0000 1000 546F6F6C7300",          // Tools
      "2200 0300 0400EFBE 00000000 00000000 1400 0000 54006F006F006C0073000000 1400",
      "4000 32 00 00000000 0000 0000 0000 63616C632E65786500 00",  // calc.exe
      "2800 0300 0400EFBE 00000000 00000000 1400 0000 630061006C0063002E006500780065000000 1800",
      "0000",                                              // ID list terminator
      "40000000 1C000000 01000000",                        // LinkInfo size, header size, flags
      "1C000000 2D000000 00000000 3F000000",               // offsets
      "11000000 03000000 00000000 10000000 00",            // VolumeID
      "433A5C546F6F6C735C63616C632E65786500",              // C:\Tools\calc.exe
      "00",                                                // suffix
      "0800 43003A005C0054006F006F006C007300",             // working folder
      "0600 2D007800200066006F006F00",                     // arguments
      "1200 43003A005C0054006F006F006C0073005C00690063006F006E0073002E0064006C006C00",
      "00000000",
  });
  ShellLinkProperties properties;
  properties.Path = "C:\\Tools\\calc.exe";
  properties.Arguments = "-x foo";
  properties.WorkingDirectory = "C:\\Tools";
  properties.IconFile = "C:\\Tools\\icons.dll";
  properties.IconIndex = 3;
  properties.ShowCommand = 7;
  const std::string bytes = Serialize(properties);
  // 76 header bytes, 2 + 165 for the ID list, 64 for LinkInfo, 18 + 14 + 38 for the three counted
  // texts and 4 for the terminal block.
  EXPECT_EQ(bytes.size(), 381u);
  EXPECT_EQ(Hex(bytes), Hex(expected));
}

namespace {

// What one folder or file item must hold: the primary name in code page bytes, the long name in
// UTF-16. The type also decides the attributes the test expects, 0x10 for a folder (0x31) and 0
// for a file (0x32).
struct ItemExpectation {
  int type;
  std::string primaryName;
  std::u16string longName;
};

// One target path and the structures it must produce. `volume` and `entries` are looked at only
// when hasIdList is set, `localBasePath` and `driveType` only when hasLinkInfo is.
struct LayoutCase {
  const char* label;
  std::string path;
  bool hasIdList;
  // The volume item's name and the file entries after it.
  std::string volume;
  std::vector<ItemExpectation> entries;
  bool hasLinkInfo;
  std::string localBasePath;
  std::uint32_t driveType;
};

}  // namespace

TEST(ShellLinkFile, LaysOutEachKindOfTarget) {
  // An ID list is expected only for a path that starts at a drive's root and has no dot-dot
  // component; the other paths, unless empty, get LinkInfo alone. The Shift-JIS case guards the
  // splitting: the second byte of 95 5C equals a backslash, and a split that ignored lead bytes
  // would make "\x95" and ".exe" of one file name. Separators are normalised for the items, but
  // LinkInfo keeps them as given; only the outer quotes are gone from both.
  const LayoutCase cases[] = {
      {"file", "C:\\Tools\\calc.exe", true, "C:\\",
       {{0x31, "Tools", u"Tools"}, {0x32, "calc.exe", u"calc.exe"}}, true, "C:\\Tools\\calc.exe", 3},
      {"drive root: root and volume only", "C:\\", true, "C:\\", {}, true, "C:\\", 3},
      {"trailing backslash: the last item is a folder and LinkInfo keeps the backslash", "C:\\Tools\\", true,
       "C:\\", {{0x31, "Tools", u"Tools"}}, true, "C:\\Tools\\", 3},
      {"lower-case drive: volume item upper-cased, LinkInfo as given", "c:\\lower\\case.exe", true, "C:\\",
       {{0x31, "lower", u"lower"}, {0x32, "case.exe", u"case.exe"}}, true, "c:\\lower\\case.exe", 3},
      {"Shift-JIS with second bytes 0x5C", "C:\\\x83\x63\x81\x5B\x83\x8B\\\x95\x5C.exe", true, "C:\\",
       {{0x31, "\x83\x63\x81\x5B\x83\x8B", u"ツール"}, {0x32, "\x95\x5C.exe", u"表.exe"}}, true,
       "C:\\\x83\x63\x81\x5B\x83\x8B\\\x95\x5C.exe", 3},
      {"doubled and forward separators", "E:/a\\\\b.exe", true, "E:\\",
       {{0x31, "a", u"a"}, {0x32, "b.exe", u"b.exe"}}, true, "E:/a\\\\b.exe", 3},
      {"quotes at both ends are dropped", "\"C:\\x y\\a.exe\"", true, "C:\\",
       {{0x31, "x y", u"x y"}, {0x32, "a.exe", u"a.exe"}}, true, "C:\\x y\\a.exe", 3},
      {"UNC: LinkInfo only", "\\\\server\\share\\dir\\x.exe", false, "", {}, true, "\\\\server\\share\\dir\\x.exe",
       1},
      {"bare name: LinkInfo only, not resolved", "notepad.exe", false, "", {}, true, "notepad.exe", 1},
      {"relative path", "bin\\tool.exe", false, "", {}, true, "bin\\tool.exe", 1},
      {"drive-relative path", "C:tool.exe", false, "", {}, true, "C:tool.exe", 1},
      {"dot-dot component: LinkInfo only, on a fixed drive", "C:\\a\\..\\b.exe", false, "", {}, true,
       "C:\\a\\..\\b.exe", 3},
      {"empty: neither ID list nor LinkInfo", "", false, "", {}, false, "", 0},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.label);
    ShellLinkProperties properties;
    properties.Path = c.path;
    const LinkFile file = ParseLinkFile(Serialize(properties));
    // 0x80 is expected in every case, 0x01 stands for the ID list and 0x02 for LinkInfo: a full
    // drive path gives 0x83, a bare name 0x82 and the empty path 0x80.
    EXPECT_EQ(file.flags, 0x80u | (c.hasIdList ? 0x01u : 0u) | (c.hasLinkInfo ? 0x02u : 0u));
    // An ASSERT here and below protects the dereference that follows it. It leaves the whole test,
    // so the cases after a failed one do not run.
    ASSERT_EQ(file.idList.has_value(), c.hasIdList);
    if (c.hasIdList) {
      const auto& items = *file.idList;
      // The root and volume items come before the entries, so "C:\\" alone gives 2 items and
      // "C:\\Tools\\calc.exe" gives 4.
      ASSERT_EQ(items.size(), 2 + c.entries.size());
      EXPECT_EQ(items[0].type, 0x1F);
      EXPECT_EQ(items[0].sortIndex, 0x50);
      EXPECT_EQ(items[1].type, 0x2F);
      // The 0x19 stored in the item counts its own 2-byte size field, which `data` leaves out.
      EXPECT_EQ(items[1].data.size(), 0x19u - 2);
      EXPECT_EQ(items[1].primaryName, c.volume);
      for (std::size_t i = 0; i < c.entries.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& item = items[2 + i];
        EXPECT_EQ(item.type, c.entries[i].type);
        EXPECT_EQ(item.attributes, c.entries[i].type == 0x31 ? 0x10 : 0);
        EXPECT_EQ(item.primaryName, c.entries[i].primaryName);
        ASSERT_TRUE(item.longName.has_value());
        EXPECT_EQ(*item.longName, c.entries[i].longName);
        EXPECT_EQ(item.extensionVersion, 3);
        EXPECT_EQ(item.data.size() % 2, 0u) << "items keep an even length";
      }
    }
    ASSERT_EQ(file.linkInfo.has_value(), c.hasLinkInfo);
    if (c.hasLinkInfo) {
      EXPECT_EQ(file.linkInfo->headerSize, 0x1Cu);
      EXPECT_EQ(file.linkInfo->flags, 1u);
      EXPECT_EQ(file.linkInfo->driveType, c.driveType);
      EXPECT_EQ(file.linkInfo->driveSerial, 0u);
      EXPECT_EQ(file.linkInfo->volumeLabel, "");
      EXPECT_EQ(file.linkInfo->localBasePath, c.localBasePath);
      EXPECT_EQ(file.linkInfo->commonPathSuffix, "");
    }
    // No case sets a text besides the path, so none of the optional strings may appear.
    EXPECT_FALSE(file.workingDir || file.arguments || file.iconLocation);
    EXPECT_TRUE(file.hasTerminalBlock);
    EXPECT_EQ(file.trailingBytes, 0u);
    EXPECT_EQ(file.showCommand, 1u) << "a new object's show command is SW_SHOWNORMAL";
  }
}

// The flags must agree with the strings that follow: only the arguments are set, so 0x20 joins the
// 0x83 of a full drive path. A flag for a string that is not written would make a reader take the
// next bytes for it.
TEST(ShellLinkFile, StoresTextsInUtf16OnlyWhenNotEmpty) {
  ShellLinkProperties properties;
  properties.Path = "C:\\a.exe";
  properties.Arguments = "\"C:\\My Files\\\x95\x5C.txt\" /x";  // a quoted argument with 表
  properties.IconIndex = -2;
  properties.ShowCommand = 3;
  const LinkFile file = ParseLinkFile(Serialize(properties));
  EXPECT_EQ(file.flags, 0x83u | 0x20u);
  EXPECT_FALSE(file.workingDir.has_value());
  EXPECT_FALSE(file.iconLocation.has_value());
  ASSERT_TRUE(file.arguments.has_value());
  EXPECT_EQ(file.arguments->value, u"\"C:\\My Files\\表.txt\" /x");
  // The count differs from the byte length here: the text has 23 bytes in Shift-JIS but 22 UTF-16
  // units, because 表 takes two bytes and one unit.
  EXPECT_EQ(file.arguments->count, file.arguments->value.size()) << "counted in UTF-16 units, no NUL";
  EXPECT_EQ(file.iconIndex, -2) << "the index is stored even without an icon file";
  EXPECT_EQ(file.showCommand, 3u);
  EXPECT_EQ(file.hotKey, 0);
  EXPECT_EQ(file.fileAttributes, 0u);
  EXPECT_EQ(file.fileSize, 0u);
  EXPECT_TRUE(file.timesAreZero);
}

// The strings are built with explicit lengths, since a constructor from a plain literal would
// itself stop at the zero. The four places tried are the middle of a path, the middle of a text,
// the first byte and the last byte.
TEST(ShellLinkFile, TextsEndAtTheirFirstZeroByte) {
  ShellLinkProperties properties;
  properties.Path = std::string("C:\\a.exe\0C:\\b.exe", 17);
  properties.Arguments = std::string("-x\0-y", 5);
  properties.WorkingDirectory = std::string("\0C:\\", 4);
  properties.IconFile = std::string("i.ico\0", 6);
  const LinkFile file = ParseLinkFile(Serialize(properties));
  ASSERT_TRUE(file.linkInfo.has_value());
  EXPECT_EQ(file.linkInfo->localBasePath, "C:\\a.exe");
  ASSERT_TRUE(file.arguments.has_value());
  EXPECT_EQ(file.arguments->value, u"-x");
  // The string holds 4 bytes but starts with the zero, so it counts as empty and is not written at
  // all.
  EXPECT_FALSE(file.workingDir.has_value());
  ASSERT_TRUE(file.iconLocation.has_value());
  EXPECT_EQ(file.iconLocation->value, u"i.ico");
}

// `zeroAt` must lie inside `text`, since the test overwrites that byte and does not insert one.
struct ZeroCase {
  const char* label;
  std::string text;
  std::size_t zeroAt;  // where the first zero byte is put
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ZeroCase. It makes a failure print the label.
void PrintTo(const ZeroCase& c, std::ostream* out) { *out << c.label; }

class ShellLinkFileLongTextZero : public testing::TestWithParam<ZeroCase> {};

// Long texts are looked through 64 bytes at a time for their end and for
// bytes that need the converter: wherever the zero lies, and whatever
// follows it, the text is what comes before it.
TEST_P(ShellLinkFileLongTextZero, EndsAtItsFirstZeroByte) {
  const ZeroCase& c = GetParam();
  std::string text = c.text;
  text[c.zeroAt] = '\0';
  ShellLinkProperties properties;
  properties.Path = "C:\\a.exe";
  properties.Arguments = text;
  const LinkFile file = ParseLinkFile(Serialize(properties));
  ASSERT_TRUE(file.arguments.has_value());
  // The expected value converts only the part before the zero, so a case fails both when bytes
  // after the zero leak in and when the text ends early.
  EXPECT_EQ(file.arguments->value, platform::AnsiToUtf16(text.substr(0, c.zeroAt)));
}

// Each text has 300 bytes: four steps of 64 and a rest of 44. Offset 63 is the last byte of the
// first step, 64 the first of the second, 200 lies in the fourth and 290 in the rest. In the last
// case the double-byte character at 130 and the zero at 140 share the step from 128 to 191, so one
// step has to notice both.
INSTANTIATE_TEST_SUITE_P(
    ShellLinkFile, ShellLinkFileLongTextZero,
    testing::Values(ZeroCase{"zero at the end of the first step", std::string(300, 'a'), 63},
                    ZeroCase{"zero at the start of the second step", std::string(300, 'a'), 64},
                    ZeroCase{"zero inside a later step", std::string(300, 'a'), 200},
                    ZeroCase{"zero in the short rest", std::string(300, 'a'), 290},
                    ZeroCase{"Shift-JIS only after the zero", std::string(150, 'a') + std::string(150, '\x95'), 100},
                    ZeroCase{"Shift-JIS before the zero", "\x95\x5C" + std::string(298, 'a'), 250},
                    ZeroCase{"Shift-JIS in the step of the zero",
                             std::string(130, 'a') + "\x95\x5C" + std::string(168, 'a'), 140}),
    testsupport::LabelName());

// The count field has 16 bits: a longer text is cut to what it can count, so
// the file stays readable (the strings after it stay in step).
TEST(ShellLinkFile, CutsTextsAtTheLimitOfTheirCount) {
  // The working folder is written before the arguments and the icon file, so an error in its count
  // shifts everything after it. Uncut, 70000 units would leave 70000 - 65536 = 4464 in the 16-bit
  // field, and a reader would look for the next string in the middle of the 'w's. That is why the
  // intact icon text and terminal block are checked too.
  ShellLinkProperties properties;
  properties.Path = "C:\\a.exe";
  properties.WorkingDirectory = std::string(70000, 'w');
  properties.Arguments = std::string(0xFFFF, 'a');
  properties.IconFile = "C:\\i.ico";
  const LinkFile file = ParseLinkFile(Serialize(properties));
  ASSERT_TRUE(file.workingDir && file.arguments && file.iconLocation);
  EXPECT_EQ(file.workingDir->value, std::u16string(linkfile::kMaxLinkTextUnits, u'w'));
  EXPECT_EQ(file.arguments->value.size(), 0xFFFFu) << "a text of exactly the limit stays whole";
  EXPECT_EQ(file.iconLocation->value, u"C:\\i.ico");
  EXPECT_TRUE(file.hasTerminalBlock);
  EXPECT_EQ(file.trailingBytes, 0u);
}

TEST(ShellLinkFile, NeverCutsASurrogatePair) {
  // A code page of our own in which "E" stands for U+1F600, two UTF-16 units.
  const linkfile::AnsiCodePageFunctions wide{
      [](std::string_view ansi) {
        std::u16string out;
        for (const char c : ansi) {
          if (c == 'E') {
            out += u"\U0001F600";
          } else {
            // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a
            // wrong unit such as 0xFF95.
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
          }
        }
        return out;
      },
      [](unsigned char) { return false; }};
  ShellLinkProperties properties;
  // 40000 pairs make 80000 units with each high surrogate at an even index. A cut after 65535
  // units would end on index 65534, a high surrogate without its partner, so the writer has to
  // stop one unit earlier, at 65534.
  properties.Arguments = std::string(40000, 'E');  // unit 65535 would be a high surrogate
  const LinkFile file = ParseLinkFile(linkfile::SerializeShellLink(properties, wide));
  ASSERT_TRUE(file.arguments.has_value());
  EXPECT_EQ(file.arguments->value.size(), linkfile::kMaxLinkTextUnits - 1);
  EXPECT_EQ(file.arguments->value.back(), 0xDE00) << "ends on a whole character";

  properties.Arguments = "E";
  properties.Path = "C:\\E";
  const LinkFile small = ParseLinkFile(linkfile::SerializeShellLink(properties, wide));
  ASSERT_TRUE(small.arguments.has_value());
  EXPECT_EQ(small.arguments->count, 2) << "counted in code units, not characters";
  ASSERT_TRUE(small.idList.has_value());
  // Root, volume and one file item. The long name inside the item goes through the same converter
  // as the texts.
  ASSERT_EQ(small.idList->size(), 3u);
  EXPECT_EQ(small.idList->back().longName, u"\U0001F600");
}

// The name is stored once in code page bytes and once in UTF-16, so 40000 characters need about
// 120000 bytes, far past 65535. The target is still usable: the flag 0x01 goes away together with
// the list, and LinkInfo, whose sizes are 32-bit, keeps the whole path.
TEST(ShellLinkFile, LeavesOutAnIdListTooLongForItsSizeField) {
  ShellLinkProperties properties;
  properties.Path = "C:\\" + std::string(40000, 'p') + "\\x.exe";
  const std::string bytes = Serialize(properties);
  const LinkFile file = ParseLinkFile(bytes);
  EXPECT_FALSE(file.idList.has_value());
  EXPECT_EQ(file.flags, 0x82u);
  ASSERT_TRUE(file.linkInfo.has_value());
  EXPECT_EQ(file.linkInfo->localBasePath, properties.Path);
  EXPECT_EQ(file.linkInfo->driveType, 3u);

  // Many short components add up past the limit too.
  std::string many = "C:";
  // Here each item is small and only the sum is too large: even "folder0" takes 60 bytes, so 2000
  // items need at least 120000.
  for (int i = 0; i < 2000; ++i) many += "\\folder" + std::to_string(i);
  properties.Path = many;
  EXPECT_FALSE(ParseLinkFile(Serialize(properties)).idList.has_value());

  // Just below it, the list is written.
  properties.Path = "C:\\" + std::string(1000, 'q');
  // With the formula given for the next test, this list has 87 + 3 * 1000 = 3087 bytes.
  const LinkFile fits = ParseLinkFile(Serialize(properties));
  ASSERT_TRUE(fits.idList.has_value());
  EXPECT_EQ(fits.idList->back().primaryName, std::string(1000, 'q'));
}

// One file entry of n ASCII bytes (n even) makes a list of 87 + 3n bytes:
// the root and volume items, the entry (its name padded, its long name in
// UTF-16) and the terminator.
TEST(ShellLinkFile, WritesAnIdListOfExactlyTheLargestSize) {
  // 87 + 3 * 21816 = 65535, the largest value of the size field. The 87 are 20 for the root, 25
  // for the volume, 2 for the terminator and 40 for the fixed parts of the entry.
  ShellLinkProperties properties;
  properties.Path = "C:\\" + std::string(21816, 'x');
  const std::string bytes = Serialize(properties);
  const LinkFile file = ParseLinkFile(bytes);
  ASSERT_TRUE(file.idList.has_value());
  // The size field follows the header of 0x4C bytes, low byte first. Without the casts a byte of
  // 0xFF could become -1 and spoil the OR.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0x4C]) | static_cast<unsigned char>(bytes[0x4D]) << 8, 0xFFFF);
  EXPECT_EQ(file.idList->back().primaryName, std::string(21816, 'x'));
  EXPECT_EQ(file.flags, 0x83u);
  EXPECT_EQ(file.trailingBytes, 0u);

  properties.Path += "x";  // one byte more: 0x10000 bytes
  const LinkFile tooLong = ParseLinkFile(Serialize(properties));
  EXPECT_FALSE(tooLong.idList.has_value());
  EXPECT_EQ(tooLong.flags, 0x82u);
  ASSERT_TRUE(tooLong.linkInfo.has_value());
  EXPECT_EQ(tooLong.linkInfo->localBasePath, properties.Path);
}

namespace {

// A text of `bytes` bytes made of `piece` repeated.
std::string Repeated(const std::string& piece, std::size_t bytes) {
  // `piece` must not be empty, or the loop never ends. The last piece is cut to fit, even in the
  // middle of a double-byte character.
  std::string text;
  while (text.size() < bytes) text += piece;
  text.resize(bytes);
  return text;
}

// For ASCII only: each char becomes one unit without any code page, which makes it an expectation
// independent of the converter.
std::u16string Widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

TEST(ShellLinkFile, ReadsBackTextsOfTenKilobytes) {
  ShellLinkProperties properties;
  properties.Path = "C:\\Tools\\calc.exe";
  properties.Arguments = Repeated(" --option=C:\\Data\\value", 10 * 1024);
  // Shift-JIS 表 (95 5C) every few bytes: the converter's path.
  properties.WorkingDirectory = Repeated("C:\\\x95\x5C", 10 * 1024);
  properties.IconFile = "C:\\Tools\\icons.dll";
  const LinkFile file = ParseLinkFile(Serialize(properties));
  ASSERT_TRUE(file.arguments && file.workingDir && file.iconLocation);
  EXPECT_EQ(file.arguments->value, Widened(properties.Arguments));
  EXPECT_EQ(file.arguments->count, 10 * 1024);
  EXPECT_EQ(file.workingDir->value, platform::AnsiToUtf16(properties.WorkingDirectory));
  // The 5-byte piece fits 2048 times into 10240 bytes and gives 4 units each time, so 8192.
  EXPECT_EQ(file.workingDir->count, 10 * 1024 * 4 / 5) << "one unit for each ASCII byte and each double-byte character";
  EXPECT_EQ(file.iconLocation->value, u"C:\\Tools\\icons.dll");
  EXPECT_TRUE(file.hasTerminalBlock);
  EXPECT_EQ(file.trailingBytes, 0u);
}

namespace {

struct SameBytesCase {
  // Used unchanged as the GoogleTest name of the case, so it must be unique and may hold only
  // letters, digits and underscores.
  const char* name;
  ShellLinkProperties properties;
};

// The fixed icon index and show command give the header fields the same nonzero values in all
// cases.
ShellLinkProperties MakeProperties(std::string path, std::string arguments, std::string workingDirectory,
                                   std::string iconFile) {
  ShellLinkProperties properties;
  properties.Path = std::move(path);
  properties.Arguments = std::move(arguments);
  properties.WorkingDirectory = std::move(workingDirectory);
  properties.IconFile = std::move(iconFile);
  properties.IconIndex = 5;
  properties.ShowCommand = 3;
  return properties;
}

void PrintTo(const SameBytesCase& c, std::ostream* out) { *out << c.name; }

class ShellLinkFileSameBytes : public testing::TestWithParam<SameBytesCase> {};

}  // namespace

// Texts of ASCII bytes are widened by the writer itself: the file must be the
// one the code page's converter gives.
TEST_P(ShellLinkFileSameBytes, WidenedAsciiGivesTheConvertersBytes) {
  const ShellLinkProperties& properties = GetParam().properties;
  const std::string widened = linkfile::SerializeShellLink(properties, kCp932);
  const std::string converted = linkfile::SerializeShellLink(properties, kCp932Converted);
  // The bytes are compared inside EXPECT_TRUE, so a failure prints an offset and not two files
  // that can exceed 200 KB.
  EXPECT_EQ(widened.size(), converted.size());
  EXPECT_TRUE(widened == converted) << "first difference at byte "
                                    << std::mismatch(widened.begin(), widened.end(), converted.begin()).first -
                                           widened.begin();
}

// The cases aim at the borders between widening and converting. The 10240 bytes of the 6-byte
// piece end 4 bytes into it, on a lone lead byte 0x95. "ShiftJisOnlyAtTheEnd" has its first byte
// above 0x7F after 1000 or 999 plain ones, past the last whole step of 64; 0xB1 is a single-byte
// character there, not a lead byte. "\x7F\x01" holds the highest ASCII byte and a control byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShellLinkFileSameBytes,
    testing::Values(
        SameBytesCase{"Reference",
                      MakeProperties("C:\\Tools\\calc.exe", "-x foo", "C:\\Tools", "C:\\Tools\\icons.dll")},
        SameBytesCase{"TenKilobyteArguments",
                      MakeProperties("C:\\a.exe", Repeated(" --option=C:\\Data\\value", 10 * 1024), "C:\\", "")},
        SameBytesCase{"TenKilobytesWithShiftJis",
                      MakeProperties("C:\\a.exe", Repeated("-x \x95\x5C ", 10 * 1024), Repeated("\x83\x5C", 10 * 1024),
                                     "C:\\i.ico")},
        SameBytesCase{"ShiftJisOnlyAtTheEnd",
                      MakeProperties("C:\\a.exe", Repeated("a", 1000) + "\x95\x5C", "", Repeated("b", 999) + "\xB1")},
        SameBytesCase{"TextsPastTheLimitOfTheirCount",
                      MakeProperties("C:\\a.exe", std::string(70000, 'a'), std::string(0xFFFF, 'w'), "\x7F\x01")},
        SameBytesCase{"ShiftJisAndAsciiComponents",
                      MakeProperties("C:\\\x83\x63\x81\x5B\x83\x8B\\bin\\\x95\x5C.exe", "", "", "")},
        SameBytesCase{"PathOfAThousandBytes", MakeProperties("C:\\" + std::string(1000, 'q'), "", "", "")},
        SameBytesCase{"NothingButATarget", MakeProperties("notepad.exe", "", "", "")},
        SameBytesCase{"Empty", MakeProperties("", "", "", "")}),
    [](const testing::TestParamInfo<SameBytesCase>& param) { return std::string(param.param.name); });
