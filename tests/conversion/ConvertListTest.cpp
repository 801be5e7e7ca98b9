#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "conversion/ConvertList.h"
#include "listfile/ListReader.h"
#include "platform/Error.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "tests/support/LinkReadBack.h"
#include "tests/support/ListFileBuilder.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ListChunk;
using testsupport::ListFileBuilder;
using testsupport::ListRecord;
using testsupport::TempFolder;

// Shift-JIS names whose second byte is 0x5C, the "\" byte.
const std::string kHyouji = "\x95\x5C\x8E\xA6";        // 表示
const std::string kSofuto = "\x83\x5C\x83\x74\x83\x67";  // ソフト
const std::string kTool = "\x83\x63\x81\x5B\x83\x8B";    // ツール

// An item with its fields; padded so that its chunk is long enough (more than
// 300 bytes) for the reader to read its records.
ListRecord Item(std::string name, std::string path, std::string description = {}) {
  ListRecord record = testsupport::MakeListRecord(std::move(name), std::move(path), {}, {}, {}, std::move(description));
  record.padding.assign(300, '\0');
  return record;
}

ListChunk Group(std::string name, std::vector<ListRecord> records) {
  ListChunk chunk;
  chunk.name = std::move(name);
  chunk.records = std::move(records);
  return chunk;
}

fs::path HostPath(const std::string& utf8) { return fs::path(platform::Utf8ToUtf16(utf8)); }

std::string Utf8(const std::string& ansi) { return platform::Utf16ToUtf8(platform::AnsiToUtf16(ansi)); }

// Every file and folder below `root`, as "/"-separated UTF-8 paths relative to
// it, folders with a trailing "/", sorted.
std::vector<std::string> Tree(const std::string& rootUtf8) {
  std::vector<std::string> entries;
  const fs::path root = HostPath(rootUtf8);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::u16string relative = entry.path().lexically_relative(root).generic_u16string();
    std::string name = platform::Utf16ToUtf8(relative);
    if (entry.is_directory()) name += "/";
    entries.push_back(name);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// One output folder inside a sandbox that also holds the list file: anything
// written outside the output root shows up in the sandbox.
struct RunFolders {
  TempFolder sandbox;
  std::string root = sandbox.AnsiPath() + "\\out";
  std::string list = sandbox.AnsiPath() + "\\qav.dat";
  RunFolders() { platform::CreateFolder(root); }
  std::string RootUtf8() const { return sandbox.HostPath() + "/out"; }
};

TConversionEnvironment RealEnvironment(const std::string& root) {
  return TConversionEnvironment{root, platform::CreateShellLink, {}};
}

// ---- A shell link object that records what the run asks of it ----------------

struct RecordedLink {
  std::string arguments;
  std::string path;
  std::string workDir;
  std::optional<int> showCommand;
  std::optional<std::pair<std::string, int>> icon;
  std::u16string savedTo;
};

class RecordingLink final : public platform::ShellLink {
 public:
  explicit RecordingLink(std::vector<RecordedLink>& log) : log_(log) {}
  void SetArguments(const char* arguments) override { link_.arguments = arguments; }
  void SetPath(const char* path) override { link_.path = path; }
  void SetWorkingDirectory(const char* folder) override { link_.workDir = folder; }
  void SetShowCmd(int showCommand) override { link_.showCommand = showCommand; }
  void SetIconLocation(const char* iconFile, int iconIndex) override { link_.icon.emplace(iconFile, iconIndex); }
  void Save(const std::u16string& path) override {
    link_.savedTo = path;
    log_.push_back(link_);
  }

 private:
  std::vector<RecordedLink>& log_;
  RecordedLink link_;
};

TConversionEnvironment RecordingEnvironment(const std::string& root, std::vector<RecordedLink>& log) {
  return TConversionEnvironment{root, [&log] { return std::make_unique<RecordingLink>(log); }, {}};
}

}  // namespace

TEST(ConvertList, MapsItemFieldsOntoShortcuts) {
  RunFolders folders;
  ListRecord full = Item("Text editor", "C:\\Tools\\ed.exe", "Editor");
  full.texts[2] = "-x \"a b\"";
  full.texts[3] = "C:\\Tools";
  full.texts[4] = "C:\\Tools\\icons.dll";
  full.texts[5] = "unused five";
  full.texts[7] = "unused seven";
  full.numbers = {11, 3, 22, 1, 44, 55};
  full.flag = 1;
  ListRecord maximised = Item("calc", "C:\\Windows\\calc.exe");
  maximised.texts[4] = "C:\\ignored.dll";
  maximised.numbers = {0, 9, 0, 2, 0, 0};
  maximised.flag = 2;  // not exactly 1: no icon of its own
  ListRecord normal = Item("", "C:\\Tools\\archive.tar.gz");
  normal.numbers = {0, 0, 0, -1, 0, 0};
  normal.flag = 255;
  testsupport::WriteFileBytes(
      folders.list,
      ListFileBuilder().Chunk(Group("stored name", {full, maximised})).Chunk(Group("Games", {normal})).Bytes());

  std::vector<RecordedLink> log;
  ConvertList(folders.list, TNamePreference::DescriptionFirst, RecordingEnvironment(folders.root, log));

  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].path, "C:\\Tools\\ed.exe");
  EXPECT_EQ(log[0].arguments, "-x \"a b\"");
  EXPECT_EQ(log[0].workDir, "C:\\Tools");
  EXPECT_EQ(log[0].showCommand, 7);
  ASSERT_TRUE(log[0].icon.has_value());
  EXPECT_EQ(log[0].icon->first, "C:\\Tools\\icons.dll");
  EXPECT_EQ(log[0].icon->second, 3);
  EXPECT_EQ(log[0].savedTo, platform::AnsiToUtf16(folders.root + "\\_static\\Editor.lnk"));

  EXPECT_EQ(log[1].path, "C:\\Windows\\calc.exe");
  EXPECT_EQ(log[1].arguments, "");
  EXPECT_EQ(log[1].showCommand, 3);
  EXPECT_FALSE(log[1].icon.has_value());
  EXPECT_EQ(log[1].savedTo, platform::AnsiToUtf16(folders.root + "\\_static\\calc.lnk"));

  EXPECT_FALSE(log[2].showCommand.has_value());
  EXPECT_FALSE(log[2].icon.has_value());
  EXPECT_EQ(log[2].savedTo, platform::AnsiToUtf16(folders.root + "\\Games\\archive.tar.lnk"));

  // The run made the output root current and created the group folders in it.
  EXPECT_EQ(Tree(folders.RootUtf8()), (std::vector<std::string>{"Games/", "_static/"}));
}

TEST(ConvertList, NamesShortcutsByPreference) {
  struct Case {
    const char* label;
    ListRecord item;
    std::string descriptionFirst;  // the file name, ANSI
    std::string nameFirst;
  } cases[] = {
      {"both names", Item("Text editor", "C:\\Tools\\ed.exe", "Editor"), "Editor.lnk", "Text editor.lnk"},
      {"path without description or name", Item("", "C:\\Tools\\calc.exe"), "calc.lnk", "calc.lnk"},
      {"last extension only", Item("", "C:\\Tools\\archive.tar.gz"), "archive.tar.lnk", "archive.tar.lnk"},
      {"no extension", Item("", "C:\\Tools\\README"), "README.lnk", "README.lnk"},
      {"nothing before the dot", Item("", "C:\\Tools\\.profile"), ".lnk", ".lnk"},
      {"all empty", Item("", ""), ".lnk", ".lnk"},
      {"0x5C second bytes in the path", Item("", "C:\\" + kTool + "\\" + kSofuto + ".exe"), kSofuto + ".lnk",
       kSofuto + ".lnk"},
      {"0x5C second bytes in the names", Item(kHyouji, "C:\\x.exe", kSofuto), kSofuto + ".lnk", kHyouji + ".lnk"},
      {"a zero byte ends the name", Item("Ed", "C:\\x.exe", std::string("Ed\0itor", 7)), "Ed.lnk", "Ed.lnk"},
  };
  for (const auto preference : {TNamePreference::DescriptionFirst, TNamePreference::NameFirst}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (preference == TNamePreference::NameFirst ? ", name first" : ""));
      RunFolders folders;
      testsupport::WriteFileBytes(folders.list, ListFileBuilder().Chunk(Group("g", {c.item})).Bytes());
      std::vector<RecordedLink> log;
      ConvertList(folders.list, preference, RecordingEnvironment(folders.root, log));
      const std::string& expected = preference == TNamePreference::NameFirst ? c.nameFirst : c.descriptionFirst;
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(platform::Utf16ToAnsi(log[0].savedTo), folders.root + "\\_static\\" + expected);
    }
  }
}

TEST(ConvertList, WritesFoldersAndShortcutsThatReadBack) {
  RunFolders folders;
  ListRecord minimised = Item("Notes", "C:\\Windows\\notepad.exe", "Editor");
  minimised.texts[2] = "/a \"" + kSofuto + ".txt\"";
  minimised.texts[3] = "C:\\" + kTool;
  minimised.texts[4] = "C:\\Windows\\system32\\shell32.dll";
  minimised.numbers = {0, 12, 0, 1, 0, 0};
  minimised.flag = 1;
  ListRecord plain = Item(kHyouji, "C:\\" + kTool + "\\" + kHyouji + ".exe");
  ListRecord maximised = Item("Big", "C:\\Games\\big.exe");
  maximised.numbers = {0, 0, 0, 2, 0, 0};
  testsupport::WriteFileBytes(folders.list, ListFileBuilder()
                                                .Chunk(Group("ignored", {minimised, plain}))
                                                .Chunk(Group(kHyouji, {}))
                                                .Chunk(Group(kSofuto, {maximised}))
                                                .Bytes());

  ConvertList(folders.list, TNamePreference::DescriptionFirst, RealEnvironment(folders.root));

  EXPECT_EQ(Tree(folders.RootUtf8()),
            (std::vector<std::string>{"_static/", "_static/Editor.lnk", "_static/" + Utf8(kHyouji) + ".lnk",
                                      Utf8(kSofuto) + "/", Utf8(kSofuto) + "/Big.lnk", Utf8(kHyouji) + "/"}));

  struct Expected {
    std::string file;
    testsupport::LinkProperties link;
  } expected[] = {
      {"\\_static\\Editor.lnk",
       {"C:\\Windows\\notepad.exe", minimised.texts[2].bytes, "C:\\" + kTool, "C:\\Windows\\system32\\shell32.dll",
        12, 7}},
      {"\\_static\\" + kHyouji + ".lnk", {plain.texts[1].bytes, "", "", "", 0, 1}},
      {"\\" + kSofuto + "\\Big.lnk", {"C:\\Games\\big.exe", "", "", "", 0, 3}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(Utf8(e.file));
    const auto link = testsupport::ReadLinkProperties(folders.root + e.file);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->Path, e.link.Path);
    EXPECT_EQ(link->Arguments, e.link.Arguments);
    EXPECT_EQ(link->WorkingDirectory, e.link.WorkingDirectory);
    EXPECT_EQ(link->IconFile, e.link.IconFile);
    EXPECT_EQ(link->IconIndex, e.link.IconIndex);
    EXPECT_EQ(link->ShowCommand, e.link.ShowCommand);
  }
}

TEST(ConvertList, SecondRunGivesTheSameTree) {
  RunFolders folders;
  testsupport::WriteFileBytes(folders.list, ListFileBuilder()
                                                .Chunk(Group("a", {Item("one", "C:\\1.exe"), Item("two", "C:\\2.exe")}))
                                                .Chunk(Group("Games", {Item("three", "C:\\3.exe")}))
                                                .Bytes());
  ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root));
  const auto first = Tree(folders.RootUtf8());
  const auto bytes = testsupport::ReadFileBytes(folders.root + "\\Games\\three.lnk");
  ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root));

  EXPECT_EQ(first, (std::vector<std::string>{"Games/", "Games/three.lnk", "_static/", "_static/one.lnk",
                                             "_static/two.lnk"}));
  EXPECT_EQ(Tree(folders.RootUtf8()), first);
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(testsupport::ReadFileBytes(folders.root + "\\Games\\three.lnk"), bytes);
}

TEST(ConvertList, LaterGroupWithEmptyNameSavesIntoTheOutputRoot) {
  RunFolders folders;
  testsupport::WriteFileBytes(folders.list, ListFileBuilder()
                                                .Chunk(Group("first", {Item("one", "C:\\1.exe")}))
                                                .Chunk(Group("", {Item("two", "C:\\2.exe")}))
                                                .Bytes());
  std::vector<RecordedLink> log;
  ConvertList(folders.list, TNamePreference::NameFirst, RecordingEnvironment(folders.root, log));
  ASSERT_EQ(log.size(), 2u);
  // The link folder is the root followed by "\"; the writer adds one more.
  EXPECT_EQ(platform::Utf16ToAnsi(log[1].savedTo), folders.root + "\\\\two.lnk");

  // The doubled separator names the output root itself on Windows as on posix.
  ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root));
  EXPECT_EQ(Tree(folders.RootUtf8()), (std::vector<std::string>{"_static/", "_static/one.lnk", "two.lnk"}));
}

TEST(ConvertList, UnsafeNamesStayInsideTheOutputRoot) {
  const std::string unsafe[] = {"..",  "..\\..\\x", "a/b", "C:\\x", "\\\\server\\share", "...", ".. ", ".", "..\\",
                                std::string("..\0x", 4), "a:b\\" + kSofuto,
                                "grp\x95",  // a lead byte without its second byte
                                "NUL", "com1.txt"};
  RunFolders folders;
  ListFileBuilder builder;
  builder.Chunk(Group("first", {Item("a", "C:\\a.exe")}));
  for (const auto& name : unsafe) builder.Chunk(Group(name, {Item(name, "C:\\" + name + ".exe"), Item("", name)}));
  testsupport::WriteFileBytes(folders.list, builder.Bytes());

  ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root));

  // Nothing beside the output root and the list file.
  std::vector<std::string> sandbox;
  for (const auto& entry : fs::directory_iterator(HostPath(folders.sandbox.HostPath()))) {
    sandbox.push_back(platform::Utf16ToUtf8(entry.path().filename().u16string()));
  }
  std::sort(sandbox.begin(), sandbox.end());
  EXPECT_EQ(sandbox, (std::vector<std::string>{"out", "qav.dat"}));

  // Every folder a direct child of the root, every shortcut inside a folder.
  const auto tree = Tree(folders.RootUtf8());
  for (const auto& entry : tree) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(std::count(entry.begin(), entry.end(), '/'), 1);
    if (entry.back() != '/') {
      EXPECT_TRUE(entry.size() >= 4 && entry.compare(entry.size() - 4, 4, ".lnk") == 0);
    }
  }
  // Each name loses only its separators, or its dots and spaces.
  const std::vector<std::string> expectedEntries = {"__/", "__/__.lnk", "__/_.lnk", "a_b/a_b.lnk", "C__x/C__x.lnk", "C__x/x.lnk", "__server_share/",
        "__server_share/share.lnk", "___/___.lnk", "___/__.lnk", "_/_.lnk", "_/.lnk", ".._/.._.lnk",
        "a_b_" + Utf8(kSofuto) + "/a_b_" + Utf8(kSofuto) + ".lnk", "grp_/grp_.lnk", "_NUL/_NUL.lnk",
        "_com1.txt/_com1.txt.lnk", "_com1.txt/_com1.lnk"};
  for (const auto& expected : expectedEntries) {
    EXPECT_NE(std::find(tree.begin(), tree.end(), expected), tree.end()) << expected;
  }
}

TEST(ConvertList, OutputRootThatCannotBeEnteredGetsNoFoldersElsewhere) {
  RunFolders folders;
  testsupport::WriteFileBytes(folders.list, ListFileBuilder().Chunk(Group("first", {Item("one", "C:\\1.exe")})).Bytes());
  const std::string elsewhere = folders.sandbox.AnsiPath() + "\\elsewhere";
  ASSERT_TRUE(platform::CreateFolder(elsewhere));
  ASSERT_TRUE(platform::SetCurrentFolder(elsewhere));
  const std::string missingRoot = folders.root + "\\missing";

  ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(missingRoot));

  EXPECT_TRUE(Tree(folders.sandbox.HostPath() + "/elsewhere").empty());
  EXPECT_TRUE(Tree(folders.RootUtf8()).empty());
}

TEST(ConvertList, GroupNamesAreCutAtAZeroByte) {
  RunFolders folders;
  testsupport::WriteFileBytes(folders.list, ListFileBuilder()
                                                .Chunk(Group("first", {}))
                                                .Chunk(Group(std::string("Gr\0oup", 6), {Item("x", "C:\\x.exe")}))
                                                .Bytes());
  ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root));
  EXPECT_EQ(Tree(folders.RootUtf8()), (std::vector<std::string>{"Gr/", "Gr/x.lnk", "_static/"}));
}

TEST(ConvertList, MissingListEndsTheRunWithTheOpenError) {
  RunFolders folders;
  std::vector<RecordedLink> log;
  const std::string missing = folders.sandbox.AnsiPath() + "\\missing.dat";
  try {
    ConvertList(missing, TNamePreference::DescriptionFirst, RecordingEnvironment(folders.root, log));
    FAIL() << "no error";
  } catch (const platform::FileOpenError& error) {
    EXPECT_EQ(error.Message(), platform::AnsiToUtf16(missing).insert(0, u"ファイル ") + u" は開けません");
  }
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(Tree(folders.RootUtf8()).empty());
}

TEST(ConvertList, DamagedListKeepsWhatCameBefore) {
  RunFolders folders;
  ListFileBuilder builder;
  builder.Chunk(Group("first", {Item("one", "C:\\1.exe")}));
  builder.Chunk(Group("Games", {Item("two", "C:\\2.exe"), Item("three", "C:\\3.exe")}));
  // Cut the file inside the last record.
  const auto& last = builder.Chunks().back().records.back();
  testsupport::WriteFileBytes(folders.list, builder.Bytes().substr(0, last.start + 20));

  EXPECT_THROW(ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root)), ListFormatError);
  EXPECT_EQ(Tree(folders.RootUtf8()),
            (std::vector<std::string>{"Games/", "Games/two.lnk", "_static/", "_static/one.lnk"}));
}

TEST(ConvertList, ShellLinkFailureEndsTheRunAndClosesTheList) {
  RunFolders folders;
  testsupport::WriteFileBytes(folders.list, ListFileBuilder()
                                                .Chunk(Group("first", {Item("one", "C:\\1.exe"), Item("two", "C:\\2.exe")}))
                                                .Chunk(Group("later", {Item("three", "C:\\3.exe")}))
                                                .Bytes());
  std::vector<RecordedLink> log;
  int created = 0;
  const long classNotRegistered = -2147221164;  // 0x80040154
  TConversionEnvironment environment{folders.root, [&]() -> std::unique_ptr<platform::ShellLink> {
                                       if (++created == 2) throw platform::ComError(classNotRegistered, "Class not registered");
                                       return std::make_unique<RecordingLink>(log);
                                     },
                                     {}};
  EXPECT_THROW(ConvertList(folders.list, TNamePreference::NameFirst, environment), platform::ComError);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(created, 2);
  EXPECT_EQ(Tree(folders.RootUtf8()), (std::vector<std::string>{"_static/"}));
  // The list file is closed: it can be opened again without sharing.
  EXPECT_NO_THROW(platform::ReadOnlyFile::Open(folders.list));
}

TEST(ConvertList, ListWithoutChunksCreatesNothing) {
  RunFolders folders;
  testsupport::WriteFileBytes(folders.list, ListFileBuilder().Raw("not a list, no tag on a step").Bytes());
  std::vector<RecordedLink> log;
  ConvertList(folders.list, TNamePreference::DescriptionFirst, RecordingEnvironment(folders.root, log));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(Tree(folders.RootUtf8()).empty());
}
