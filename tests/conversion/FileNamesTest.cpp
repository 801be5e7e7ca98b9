#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/FileNames.h"
#include "platform/Platform.h"
#include "tests/support/CaseNames.h"

namespace {

// Shift-JIS bytes of names whose second byte is 0x5C, the "\" byte.
const std::string kHyou = "\x95\x5C";      // 表
const std::string kSo = "\x83\x5C";        // ソ
const std::string kYo = "\x97\x5C";        // 予
const std::string kNou = "\x94\x5C";       // 能
// Its second bytes are 0x63, 0x5B and 0x8B, so as a folder name it brings no 0x5C of its own.
const std::string kTool = "\x83\x63\x81\x5B\x83\x8B";  // ツール

// The texts of an item, held by the case; the record the reader would give
// only shows them.
struct ItemTexts {
  std::string description;
  std::string name;
  std::string path;

  // The ItemTexts must outlive the record. Call this on a case or a named variable, not on the
  // temporary that Item() returns.
  TItemRecord Record() const {
    TItemRecord item;
    item.Description = description;
    item.Name = name;
    item.Path = path;
    return item;
  }
};

ItemTexts Item(std::string description, std::string name, std::string path) {
  return {std::move(description), std::move(name), std::move(path)};
}

struct BaseNameCase {
  const char* label;
  ItemTexts item;
  std::string descriptionFirst;
  std::string nameFirst;
};

// Shown in test lists by its label, not as bytes.
void PrintTo(const BaseNameCase& c, std::ostream* out) { *out << c.label; }

// The preference only orders description and name; the path counts when both are empty. Empty
// means no bytes at all, so a description of two blanks still wins over "Name".
std::vector<BaseNameCase> BaseNameCases() {
  // From a path comes the part after the last separator or drive colon, less its last extension:
  // "archive.tar.gz" gives "archive.tar" and ".profile" gives "". The dot is looked for in that
  // last part only, or "C:\v1.2\run" would be cut inside its folder. In the file name made of kYo
  // and kNou, bytes 97 5C 94 5C, a bytewise search for the last 0x5C would leave nothing.
  return {
      {"both names", Item("Editor", "Text editor", "C:\\Tools\\ed.exe"), "Editor", "Text editor"},
      {"description only", Item("Editor", "", "C:\\Tools\\ed.exe"), "Editor", "Editor"},
      {"name only", Item("", "Text editor", "C:\\Tools\\ed.exe"), "Text editor", "Text editor"},
      {"path", Item("", "", "C:\\Tools\\calc.exe"), "calc", "calc"},
      {"last extension only", Item("", "", "C:\\Tools\\archive.tar.gz"), "archive.tar", "archive.tar"},
      {"no extension", Item("", "", "C:\\Tools\\README"), "README", "README"},
      {"nothing before the dot", Item("", "", "C:\\Tools\\.profile"), "", ""},
      {"all empty", Item("", "", ""), "", ""},
      {"blanks are a name", Item("  ", "Name", "C:\\x.exe"), "  ", "Name"},
      {"drive-relative path", Item("", "", "C:calc.exe"), "calc", "calc"},
      {"bare name", Item("", "", "notepad.exe"), "notepad", "notepad"},
      {"path ends in a separator", Item("", "", "C:\\Tools\\"), "", ""},
      {"dot in a folder only", Item("", "", "C:\\v1.2\\run"), "run", "run"},
      {"Shift-JIS file with 0x5C second byte", Item("", "", "C:\\" + kTool + "\\" + kHyou + ".exe"), kHyou, kHyou},
      {"Shift-JIS folder with 0x5C second byte", Item("", "", "C:\\" + kSo + "\\" + kYo + kNou), kYo + kNou,
       kYo + kNou},
      {"Shift-JIS names", Item(kHyou + kSo, kYo, "C:\\a.exe"), kHyou + kSo, kYo},
  };
}

// One case's base names by either preference, the path split in `codePage`.
void ExpectBaseNames(const BaseNameCase& c, unsigned codePage) {
  EXPECT_EQ(ChooseBaseName(c.item.Record(), TNamePreference::DescriptionFirst, codePage), c.descriptionFirst);
  EXPECT_EQ(ChooseBaseName(c.item.Record(), TNamePreference::NameFirst, codePage), c.nameFirst);
}

class BaseNames : public testing::TestWithParam<BaseNameCase> {};

TEST_P(BaseNames, ByPreference) { ExpectBaseNames(GetParam(), platform::AnsiCodePage()); }

INSTANTIATE_TEST_SUITE_P(FileNames, BaseNames, testing::ValuesIn(BaseNameCases()), testsupport::LabelName());

struct FolderPartCase {
  const char* label;
  std::u16string path;
  std::u16string folder;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// its type. Without it a failing case would be printed as raw bytes.
void PrintTo(const FolderPartCase& c, std::ostream* out) { *out << c.label; }

// The separator before the file name is dropped, except at a drive root: "C:" alone would mean the
// current folder of that drive, not "C:\". A drive-relative path does keep just "C:", and a bare
// name has an empty folder. These paths are UTF-16, where a 0x005C unit is a real backslash, so 表
// needs no special care here.
std::vector<FolderPartCase> FolderPartCases() {
  return {
      {"folder", u"D:\\Links\\qav2lnk.exe", u"D:\\Links"},
      {"drive root keeps its backslash", u"C:\\qav2lnk.exe", u"C:\\"},
      {"nested folders", u"C:\\a\\b\\qav2lnk.exe", u"C:\\a\\b"},
      {"UNC share", u"\\\\server\\share\\qav2lnk.exe", u"\\\\server\\share"},
      {"drive-relative", u"C:qav2lnk.exe", u"C:"},
      {"bare name", u"qav2lnk.exe", u""},
      {"Shift-JIS folder", u"C:\\表\\qav2lnk.exe", u"C:\\表"},
      {"beyond the ANSI code page", u"C:\\café\\한글\\x😀y\\qav2lnk.exe", u"C:\\café\\한글\\x😀y"},
  };
}

class FolderParts : public testing::TestWithParam<FolderPartCase> {};

TEST_P(FolderParts, OfExecutablePath) { EXPECT_EQ(FolderPart(GetParam().path), GetParam().folder); }

INSTANTIATE_TEST_SUITE_P(FileNames, FolderParts, testing::ValuesIn(FolderPartCases()), testsupport::LabelName());

}  // namespace

namespace {

// One name as a group folder and as a shortcut's base name.
struct NameCase {
  const char* label;  // the test's name
  std::string name;
  // Trailing dots and blanks become "_" here, one for one, because Windows drops them from the end
  // of a name and ".." would lead to the parent folder. In `base` they stay, since ".lnk" will
  // follow them.
  std::string folder;
  std::string base;  // with the room a ".lnk" leaves
};

// The fill constructor of std::string repeats one byte; a double-byte character has to be appended
// whole.
std::string Repeat(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// "|" is forbidden in names, so a bytewise replacement would turn the second half of this
// character into "_" and break it.
const std::string kPo = "\x83\x7C";      // ポ, second byte 0x7C "|"
const std::string kMinus = "\x81\x7C";   // －, likewise
const std::string kSagyouchuu = "\x8D\xEC\x8B\xC6\x92\x86";  // 作業中
const std::string kSettei = "\x90\xDD\x92\xE8";              // 設定

// Literals are split after some hex escapes because the escape would swallow a following hex
// digit, as in "\x01" before "b". Names with a zero byte are built with an explicit length, since
// construction from a plain literal would stop at the zero and the case would test nothing.
std::vector<NameCase> NameCases() {
  // The order of steps shows in the results. The name ends at its first zero byte, so "..\0x" is
  // judged as "..". Trailing dots are replaced after the cut to length: 254 "x" and ".yyy" are cut
  // to 255 units, which leaves a dot at the end, and that dot becomes "_". A device name is
  // recognised by the part before its extension, blanks ignored: "lpt9 .x" gets a leading "_",
  // while "COM10" and "console" are left alone.
  return {
      {"Plain", "Games", "Games", "Games"},
      {"Empty", "", "", ""},
      {"DotDot", "..", "__", ".."},
      {"Dot", ".", "_", "."},
      {"ThreeDots", "...", "___", "..."},
      {"DotsAndSpace", ".. ", "___", ".. "},
      {"Space", " ", "_", " "},
      {"ThreeBlanks", "   ", "___", "   "},
      {"TrailingDot", "Ver.", "Ver_", "Ver."},
      {"TrailingDots", "x..", "x__", "x.."},
      {"TrailingSpaces", "Tools  ", "Tools__", "Tools  "},
      {"TrailingDotsAndSpaces", "name. . ", "name____", "name. . "},
      {"InnerDotsStay", "a.b", "a.b", "a.b"},
      {"LeadingDotStays", ".profile", ".profile", ".profile"},
      {"ParentPath", "..\\..\\x", ".._.._x", ".._.._x"},
      {"Slash", "a/b", "a_b", "a_b"},
      {"DrivePath", "C:\\x", "C__x", "C__x"},
      {"UncPath", "\\\\server\\share", "__server_share", "__server_share"},
      {"LessThan", "<", "_", "_"},
      {"GreaterThan", ">", "_", "_"},
      {"Colon", ":", "_", "_"},
      {"Quote", "\"", "_", "_"},
      {"SlashAlone", "/", "_", "_"},
      {"Backslash", "\\", "_", "_"},
      {"Bar", "|", "_", "_"},
      {"Question", "?", "_", "_"},
      {"Star", "*", "_", "_"},
      {"ControlBytes", "a\x01" "b\x1F" "c\td", "a_b_c_d", "a_b_c_d"},
      {"AllForbidden", "a*b?c\"<>|", "a_b_c____", "a_b_c____"},
      {"WhatsNew", "What's new?", "What's new_", "What's new_"},
      {"WorkInProgress", std::string("<") + kSagyouchuu + ">", std::string("_") + kSagyouchuu + "_", std::string("_") + kSagyouchuu + "_"},
      {"AOrB", "A|B", "A_B", "A_B"},
      {"SettingsStar", kSettei + "*", kSettei + "_", kSettei + "_"},
      {"SecondBytes5C", kHyou + kSo + kYo + kNou, kHyou + kSo + kYo + kNou, kHyou + kSo + kYo + kNou},
      {"SecondBytes7C", kPo + kMinus + "x", kPo + kMinus + "x", kPo + kMinus + "x"},
      {"RealBackslashBetweenKanji", kHyou + "\\" + kSo, kHyou + "_" + kSo, kHyou + "_" + kSo},
      {"FullWidthBackslash", "\x81\x5C" "x", "\x81\x5C" "x", "\x81\x5C" "x"},
      {"ZeroByteEndsTheName", std::string("Ed\0itor", 7), "Ed", "Ed"},
      {"ZeroByteFirst", std::string("\0..", 3), "", ""},
      {"ZeroByteAfterDots", std::string("..\0x", 4), "__", ".."},
      // A lead byte without its second byte would take the next separator.
      {"LoneLeadByteAtTheEnd", "grp\x95", "grp_", "grp_"},
      {"LoneLeadByteBeforeZero", std::string("grp\x95\0x", 6), "grp_", "grp_"},
      {"LoneLeadByteBeforeSlash", "a\x81/..", "a____", "a__.."},
      {"LoneLeadByteBeforeColon", "a\x81:b", "a__b", "a__b"},
      // Device names, with or without an extension, in any case.
      {"DeviceNul", "NUL", "_NUL", "_NUL"},
      {"DeviceConLowerCase", "con", "_con", "_con"},
      {"DeviceWithExtension", "Aux.txt", "_Aux.txt", "_Aux.txt"},
      {"DeviceCom1", "COM1", "_COM1", "_COM1"},
      {"DeviceWithBlankAndExtension", "lpt9 .x", "_lpt9 .x", "_lpt9 .x"},
      {"DeviceConout", "CONOUT$", "_CONOUT$", "_CONOUT$"},
      {"NoDeviceCom", "COM", "COM", "COM"},
      {"NoDeviceCom10", "COM10", "COM10", "COM10"},
      {"NoDeviceNull", "NULL", "NULL", "NULL"},
      {"NoDeviceConsole", "console", "console", "console"},
      // Windows takes 255 UTF-16 units a name; a double-byte character is one.
      {"LongAscii", std::string(300, 'x'), std::string(255, 'x'), std::string(251, 'x')},
      {"LongKanji", Repeat(kHyou, 300), Repeat(kHyou, 255), Repeat(kHyou, 251)},
      {"LongKanjiAfterOneByte", std::string("a") + Repeat(kHyou, 300), std::string("a") + Repeat(kHyou, 254), std::string("a") + Repeat(kHyou, 250)},
      {"CutLeavesATrailingDot", std::string(254, 'x') + ".yyy", std::string(254, 'x') + "_",
       std::string(251, 'x')},
  };
}

// Shown in test lists by its label, not as bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

// One case's safe folder and base names, made in `codePage`; their lengths
// as Windows will count them.
void ExpectSafeNames(const NameCase& c, unsigned codePage) {
  EXPECT_EQ(SafeFolderName(c.name, codePage), c.folder);
  EXPECT_EQ(SafeBaseName(c.name, kMaxNameUnits - 4, codePage), c.base);
  EXPECT_LE(platform::TextToUtf16(codePage, SafeFolderName(c.name, codePage)).size(), kMaxNameUnits);
  EXPECT_LE(platform::TextToUtf16(codePage, SafeBaseName(c.name, kMaxNameUnits - 4, codePage)).size(),
            kMaxNameUnits - 4);
}

class SafeNames : public testing::TestWithParam<NameCase> {};

TEST_P(SafeNames, AsFolderAndAsBaseName) { ExpectSafeNames(GetParam(), platform::AnsiCodePage()); }

INSTANTIATE_TEST_SUITE_P(FileNames, SafeNames, testing::ValuesIn(NameCases()), testsupport::LabelName());

}  // namespace

namespace {

const std::string kSofuto = "\x83\x5C\x83\x74\x83\x67";  // ソフト
const std::string kHyouji = "\x95\x5C\x8E\xA6";          // 表示

// The whole file names that one folder's items get, in list order, under each
// preference: chosen, cut at a zero byte, made safe, cut to fit ".lnk" and a
// number, numbered.
struct ShortcutNameCase {
  const char* label;
  std::vector<ItemTexts> items;
  std::vector<std::string> descriptionFirst;  // ANSI
  // A case fills this only where the two preferences differ.
  std::vector<std::string> nameFirst = {};    // empty: the same as descriptionFirst
};

void PrintTo(const ShortcutNameCase& c, std::ostream* out) { *out << c.label; }

// `count` items described by `description`, each with a path of its own.
std::vector<ItemTexts> Described(const std::string& description, int count) {
  std::vector<ItemTexts> items;
  // The description is not empty, so the path never reaches the name; a collision here comes from
  // the description alone.
  for (int i = 0; i < count; ++i) items.push_back(Item(description, "", "C:\\" + std::to_string(i) + ".exe"));
  return items;
}

std::vector<ShortcutNameCase> ShortcutNameCases() {
  const std::string longName(300, 'x');
  std::vector<std::string> tenLong = {std::string(251, 'x') + ".lnk"};
  for (int n = 2; n <= 9; ++n) tenLong.push_back(std::string(247, 'x') + " (" + std::to_string(n) + ").lnk");
  tenLong.push_back(std::string(246, 'x') + " (10).lnk");
  return {
      {"both names", {Item("Editor", "Text editor", "C:\\Tools\\ed.exe")}, {"Editor.lnk"}, {"Text editor.lnk"}},
      {"path without description or name", {Item("", "", "C:\\Tools\\calc.exe")}, {"calc.lnk"}},
      {"last extension only", {Item("", "", "C:\\Tools\\archive.tar.gz")}, {"archive.tar.lnk"}},
      {"no extension", {Item("", "", "C:\\Tools\\README")}, {"README.lnk"}},
      {"nothing before the dot", {Item("", "", "C:\\Tools\\.profile")}, {".lnk"}},
      {"all empty", {Item("", "", "")}, {".lnk"}},
      {"0x5C second bytes in the path", {Item("", "", "C:\\" + kTool + "\\" + kSofuto + ".exe")}, {kSofuto + ".lnk"}},
      {"0x5C second bytes in the names", {Item(kSofuto, kHyouji, "C:\\x.exe")}, {kSofuto + ".lnk"},
       {kHyouji + ".lnk"}},
      {"a zero byte ends the name", {Item(std::string("Ed\0itor", 7), "Ed", "C:\\x.exe")}, {"Ed.lnk"}},
      {"a zero byte before an extension of its own", {Item(std::string("n\0.lnk", 6), "", "C:\\x.exe")}, {"n.lnk"}},
      {"a zero byte first", {Item(std::string("\0x", 2), "y", "C:\\x.exe")}, {".lnk"}, {"y.lnk"}},
      {"characters Windows cannot hold", {Item("What's new?", "", "C:\\x.exe")}, {"What's new_.lnk"}},
      {"blanks and dots stay", {Item("   ", "", "C:\\a.exe"), Item("Ver.", "", "C:\\b.exe")}, {"   .lnk", "Ver..lnk"}},
      {"device name", {Item("NUL", "", "C:\\a.exe"), Item("com1.txt", "", "C:\\b.exe")},
       {"_NUL.lnk", "_com1.txt.lnk"}},
      {"long name leaves room for the extension", Described(longName, 1), {std::string(251, 'x') + ".lnk"}},
      {"long Shift-JIS name after one byte", {Item("a" + Repeat(kHyou, 300), "", "C:\\x.exe")},
       {"a" + Repeat(kHyou, 250) + ".lnk"}},
      {"same description", Described("Editor", 3), {"Editor.lnk", "Editor (2).lnk", "Editor (3).lnk"}},
      {"same file name from two folders", {Item("", "", "C:\\One\\setup.exe"), Item("", "", "D:\\Two\\setup.exe")},
       {"setup.lnk", "setup (2).lnk"}},
      {"names that differ only in case",
       {Item("Editor", "", "C:\\a.exe"), Item("EDITOR", "", "C:\\b.exe"), Item("editor", "", "C:\\c.exe")},
       {"Editor.lnk", "EDITOR (2).lnk", "editor (3).lnk"}},
      {"a name like a numbered one",
       {Item("x", "", "C:\\a.exe"), Item("x", "", "C:\\b.exe"), Item("x (2)", "", "C:\\c.exe")},
       {"x.lnk", "x (2).lnk", "x (2) (2).lnk"}},
      {"a long duplicate is cut for its number", Described(longName, 2),
       {std::string(251, 'x') + ".lnk", std::string(247, 'x') + " (2).lnk"}},
      {"a long Shift-JIS duplicate is cut between characters", Described(Repeat(kHyou, 300), 2),
       {Repeat(kHyou, 251) + ".lnk", Repeat(kHyou, 247) + " (2).lnk"}},
      {"a number of two digits takes one more unit", Described(longName, 10), tenLong},
      {"full-width letters that differ only in case",
       {Item("\x82\x81", "", "C:\\a.exe"), Item("\x82\x60", "", "C:\\b.exe")},  // ａ and Ａ
       {"\x82\x81.lnk", "\x82\x60 (2).lnk"}},
  };
}

// The names of one case's items in one folder, by either preference, read
// in `codePage`.
void ExpectShortcutNames(const ShortcutNameCase& c, unsigned codePage) {
  for (const auto preference : {TNamePreference::DescriptionFirst, TNamePreference::NameFirst}) {
    const bool nameFirst = preference == TNamePreference::NameFirst;
    SCOPED_TRACE(nameFirst ? "name first" : "description first");
    const std::vector<std::string>& expected = nameFirst && !c.nameFirst.empty() ? c.nameFirst : c.descriptionFirst;
    ASSERT_EQ(expected.size(), c.items.size());
    TShortcutNames names(preference, codePage);
    names.EnterGroup("g");
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      const std::string name = names.NameFor(c.items[i].Record());
      EXPECT_EQ(name, expected[i]) << "item " << i;
      // Measured apart from the product's own cutting: what Windows will count.
      EXPECT_LE(platform::TextToUtf16(codePage, name).size(), kMaxNameUnits) << "item " << i;
      EXPECT_EQ(name.find('\0'), std::string::npos) << "item " << i;
    }
  }
}

class ShortcutNames : public testing::TestWithParam<ShortcutNameCase> {};

TEST_P(ShortcutNames, AreWholeSafeAndOfTheirOwn) { ExpectShortcutNames(GetParam(), platform::AnsiCodePage()); }

INSTANTIATE_TEST_SUITE_P(FileNames, ShortcutNames, testing::ValuesIn(ShortcutNameCases()), testsupport::LabelName());

TEST(ShortcutNames, EachFolderNumbersItsOwnAsWindowsTellsFoldersApart) {
  TShortcutNames names(TNamePreference::DescriptionFirst, platform::AnsiCodePage());
  const ItemTexts texts = Item("Editor", "", "C:\\a.exe");
  const TItemRecord editor = texts.Record();
  names.EnterGroup("Tools");
  EXPECT_EQ(names.NameFor(editor), "Editor.lnk");
  names.EnterGroup("Games");
  EXPECT_EQ(names.NameFor(editor), "Editor.lnk") << "another folder";
  // A later group of the same folder name, in any case, is the same folder.
  names.EnterGroup("TOOLS");
  EXPECT_EQ(names.NameFor(editor), "Editor (2).lnk");
  names.EnterGroup("Games");
  EXPECT_EQ(names.NameFor(editor), "Editor (2).lnk");
}

// ---- The same names with Shift-JIS handed in, as a run hands its code page ----
//
// A run answered "Yes" on a system whose code page is another gets these
// names, the same as a Japanese system's. The Windows tests run them once
// more in the C.UTF-8 locale, where the system's code page is 1252.

class ShiftJisBaseNames : public BaseNames {};

TEST_P(ShiftJisBaseNames, ByPreference) { ExpectBaseNames(GetParam(), platform::kShiftJis); }

INSTANTIATE_TEST_SUITE_P(ShiftJis, ShiftJisBaseNames, testing::ValuesIn(BaseNameCases()), testsupport::LabelName());

class ShiftJisSafeNames : public SafeNames {};

TEST_P(ShiftJisSafeNames, AsFolderAndAsBaseName) { ExpectSafeNames(GetParam(), platform::kShiftJis); }

INSTANTIATE_TEST_SUITE_P(ShiftJis, ShiftJisSafeNames, testing::ValuesIn(NameCases()), testsupport::LabelName());

class ShiftJisShortcutNames : public ShortcutNames {};

TEST_P(ShiftJisShortcutNames, AreWholeSafeAndOfTheirOwn) { ExpectShortcutNames(GetParam(), platform::kShiftJis); }

INSTANTIATE_TEST_SUITE_P(ShiftJis, ShiftJisShortcutNames, testing::ValuesIn(ShortcutNameCases()),
                         testsupport::LabelName());

// The 0x5C second bytes of a path: split by Shift-JIS, "表" stays whole (by
// code page 1252 the "\" in it would be the last separator).
TEST(ShiftJisPathParts, KeepTheSecondBytes) {
  constexpr unsigned kCodePage = platform::kShiftJis;
  const std::string path = "C:\\" + kTool + "\\" + kSo + kHyou + ".exe";
  EXPECT_EQ(FileNamePart(path, kCodePage), kSo + kHyou + ".exe");
  EXPECT_EQ(WithoutExtension(FileNamePart(path, kCodePage)), kSo + kHyou);
  EXPECT_EQ(FileNamePart(kHyou, kCodePage), kHyou);
  EXPECT_EQ(FileNamePart("D:" + kNou, kCodePage), kNou);
  EXPECT_EQ(SafeFolderName(kHyou + "\\" + kSo, kCodePage), kHyou + "_" + kSo);
}

}  // namespace
