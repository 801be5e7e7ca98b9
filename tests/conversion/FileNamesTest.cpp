#include <gtest/gtest.h>

#include "conversion/FileNames.h"

namespace {

// Shift-JIS bytes of names whose second byte is 0x5C, the "\" byte.
const std::string kHyou = "\x95\x5C";      // 表
const std::string kSo = "\x83\x5C";        // ソ
const std::string kYo = "\x97\x5C";        // 予
const std::string kNou = "\x94\x5C";       // 能
const std::string kTool = "\x83\x63\x81\x5B\x83\x8B";  // ツール

TItemRecord Item(std::string description, std::string name, std::string path) {
  TItemRecord item;
  item.Description = std::move(description);
  item.Name = std::move(name);
  item.Path = std::move(path);
  return item;
}

}  // namespace

TEST(FileNames, BaseNameByPreference) {
  struct Case {
    const char* label;
    TItemRecord item;
    std::string descriptionFirst;
    std::string nameFirst;
  } cases[] = {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ChooseBaseName(c.item, TNamePreference::DescriptionFirst), c.descriptionFirst);
    EXPECT_EQ(ChooseBaseName(c.item, TNamePreference::NameFirst), c.nameFirst);
  }
}

TEST(FileNames, FolderPartOfExecutablePath) {
  struct Case {
    std::string path;
    std::string folder;
  } cases[] = {
      {"D:\\Links\\qav2lnk.exe", "D:\\Links"},
      {"C:\\qav2lnk.exe", "C:\\"},  // a drive's root keeps its "\"
      {"C:\\a\\b\\qav2lnk.exe", "C:\\a\\b"},
      {"\\\\server\\share\\qav2lnk.exe", "\\\\server\\share"},
      {"C:qav2lnk.exe", "C:"},
      {"qav2lnk.exe", ""},
      {"C:\\" + kHyou + "\\qav2lnk.exe", "C:\\" + kHyou},        // 表 ends in 0x5C but is no separator
      {"C:\\" + kTool + kSo + "\\q.exe", "C:\\" + kTool + kSo},  // ソ likewise
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderPart(c.path), c.folder);
  }
}

TEST(FileNames, SafePathComponent) {
  struct Case {
    std::string name;
    std::string safe;
  } cases[] = {
      {"Games", "Games"},
      {"", ""},
      {"..", "__"},
      {".", "_"},
      {"...", "___"},
      {".. ", "___"},
      {" ", "_"},
      {"..\\..\\x", ".._.._x"},
      {"a/b", "a_b"},
      {"C:\\x", "C__x"},
      {"\\\\server\\share", "__server_share"},
      {"a.b", "a.b"},
      {".profile", ".profile"},
      {"x..", "x.."},  // not only dots and spaces: stays (Windows trims it to "x", still inside)
      {"a*b?c\"<>|", "a*b?c\"<>|"},  // characters Windows refuses stay: such a save fails on its own
      {kHyou + kSo + kYo + kNou, kHyou + kSo + kYo + kNou},  // 0x5C second bytes are not "\"
      {kHyou + "\\" + kSo, kHyou + "_" + kSo},
      {std::string("Ed\0itor", 7), "Ed"},  // cut at the zero byte
      {std::string("\0..", 3), ""},
      {std::string("..\0x", 4), "__"},
      // A lead byte without its second byte would take the next separator.
      {"grp\x95", "grp_"},
      {std::string("grp\x95\0x", 6), "grp_"},
      {"a\x81/..", "a__.."},
      {"a\x81:b", "a__b"},
      {"\x81\x5C" "x", "\x81\x5C" "x"},  // ＼ is one character
      // Device names, with or without an extension, in any case.
      {"NUL", "_NUL"},
      {"con", "_con"},
      {"Aux.txt", "_Aux.txt"},
      {"COM1", "_COM1"},
      {"lpt9 .x", "_lpt9 .x"},
      {"CONOUT$", "_CONOUT$"},
      {"COM", "COM"},
      {"COM10", "COM10"},
      {"NULL", "NULL"},
      {"console", "console"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SafePathComponent(c.name), c.safe);
  }
}
