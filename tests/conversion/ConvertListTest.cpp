/*
 * Runs ConvertList over list files built in memory and written to a temporary sandbox, then checks
 * which folders and shortcuts come out, with what properties, and which error ends a run. A
 * typical test makes records with ShortcutItem, packs them into groups with ListFileBuilder,
 * stores the bytes beside the output root and starts the conversion. With the recording
 * environment the shortcuts are noted in a log and just the folders reach the disk; with the real
 * one, link files are written and read back. The group that comes first in a list is saved under
 * "_static" whatever its stored name, so tests of folder names put a filler group ahead of theirs.
 * A run changes the current folder of the whole process, so the tests that depend on it set it
 * themselves first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "conversion/ConvertList.h"
#include "listfile/ListReader.h"
#include "errors/Error.h"
#include "platform/Platform.h"
#include "text/Text.h"
#include "tests/conversion/ConversionRuns.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LinkReadBack.h"
#include "listbuilder/ListFileBuilder.h"
#include "tests/support/ListItems.h"
#include "tests/support/RecordingShellLink.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using conversiontest::kDentaku;
using conversiontest::kTool;
using conversiontest::RunFolders;
using listbuilder::ListChunk;
using listbuilder::ListFileBuilder;
using testsupport::Group;
using listbuilder::ListRecord;
using testsupport::ShellLinkRecording;
using testsupport::ShortcutItem;

// Shift-JIS names whose second byte is 0x5C, the "\" byte.
const std::string kHyouji = "\x95\x5C\x8E\xA6";        // 表示
const std::string kSofuto = "\x83\x5C\x83\x74\x83\x67";  // ソフト

// The path is built from UTF-16 because a narrow string handed to fs::path is read by the system's
// code page on Windows, which would garble the UTF-8 names used here.
fs::path HostPath(const std::string& utf8) { return fs::path(text::Utf8ToUtf16(utf8)); }

// Expected names are written as code page bytes, while Tree returns UTF-8; this brings the former
// into the form of the latter so that the two can be compared.
std::string Utf8(const std::string& ansi) { return text::Utf16ToUtf8(platform::AnsiToUtf16(ansi)); }

// Every file and folder below `root`, as "/"-separated UTF-8 paths relative to
// it, folders with a trailing "/", sorted.
std::vector<std::string> Tree(const std::string& rootUtf8) {
  std::vector<std::string> entries;
  const fs::path root = HostPath(rootUtf8);
  // The iterator gives entries in no particular order, hence the sort at the end. The generic form
  // has "/" between the parts on Windows too, so one expected list serves both platforms.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::u16string relative = entry.path().lexically_relative(root).generic_u16string();
    std::string name = text::Utf16ToUtf8(relative);
    if (entry.is_directory()) name += "/";
    entries.push_back(name);
  }
  // The order is by bytes: capitals come before "_", which comes before small letters, and
  // Japanese names follow all of ASCII. "Games/", "_static/", "other/" is therefore a sorted list,
  // and expected trees compared directly have to be written that way.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Shortcuts made through this environment become link files on the disk, so a test can look at the
// tree, at the bytes and at the properties read back.
TConversionEnvironment RealEnvironment(const std::u16string& root) {
  return TConversionEnvironment{root, platform::CreateShellLink, platform::AnsiCodePage()};
}

// The caller's `log` collects what the run asks of its link objects and has to live as long as the
// environment is used. No link file is written, so a tree after such a run holds folders alone.
TConversionEnvironment RecordingEnvironment(const std::u16string& root, ShellLinkRecording& log) {
  return TConversionEnvironment{root, testsupport::RecordingShellLinks(log), platform::AnsiCodePage()};
}

}  // namespace

// Follows single record fields to the setters of the link object. texts[1] is the target, texts[2]
// the arguments, texts[3] the working folder and texts[4] the icon file; numbers[1] is the icon
// index, numbers[3] the show mode, and the icon counts only when the flag is exactly 1.
TEST(ConvertList, MapsItemFieldsOntoShortcuts) {
  RunFolders folders;
  ListRecord full = ShortcutItem("Text editor", "C:\\Tools\\ed.exe", "Editor");
  full.texts[2] = "-x \"a b\"";
  full.texts[3] = "C:\\Tools";
  full.texts[4] = "C:\\Tools\\icons.dll";
  full.texts[5] = "unused five";
  full.texts[7] = "unused seven";
  // The six numbers differ from one another, so a value taken from the wrong slot shows up: 3 has
  // to arrive as the icon index, and 1 as the show mode, which MakeShortcut turns into show
  // command 7.
  full.numbers = {11, 3, 22, 1, 44, 55};
  full.flag = 1;
  ListRecord maximised = ShortcutItem("calc", "C:\\Windows\\calc.exe");
  maximised.texts[4] = "C:\\ignored.dll";
  // Show mode 2 becomes show command 3. The icon index 9 and the icon file above must leave no
  // trace, because the flag is 2.
  maximised.numbers = {0, 9, 0, 2, 0, 0};
  maximised.flag = 2;  // not exactly 1: no icon of its own
  // With neither a name nor a description the shortcut is named after its target's file name
  // without the last extension, so "archive.tar.gz" gives "archive.tar" and not "archive".
  ListRecord normal = ShortcutItem("", "C:\\Tools\\archive.tar.gz");
  // A show mode of -1 is neither 1 nor 2, so SetShowCmd is not called at all and the object keeps
  // its default window; the recorded command is then empty rather than zero.
  normal.numbers = {0, 0, 0, -1, 0, 0};
  normal.flag = 255;
  testsupport::WriteFileBytes(
      folders.list,
      ListFileBuilder().Chunk(Group("stored name", {full, maximised})).Chunk(Group("Games", {normal})).Bytes());

  ShellLinkRecording log;
  ConvertList(folders.list, TNamePreference::DescriptionFirst, RecordingEnvironment(folders.root, log));

  // Stops the test when the count is wrong, since the checks below index into the vector.
  ASSERT_EQ(log.saved.size(), 3u);
  EXPECT_EQ(log.saved[0].path, "C:\\Tools\\ed.exe");
  EXPECT_EQ(log.saved[0].arguments, "-x \"a b\"");
  EXPECT_EQ(log.saved[0].workDir, "C:\\Tools");
  EXPECT_EQ(log.saved[0].showCommand, 7);
  ASSERT_TRUE(log.saved[0].icon.has_value());
  EXPECT_EQ(log.saved[0].icon->first, "C:\\Tools\\icons.dll");
  EXPECT_EQ(log.saved[0].icon->second, 3);
  EXPECT_EQ(log.saved[0].savedTo, folders.root + u"\\_static\\Editor.lnk");

  EXPECT_EQ(log.saved[1].path, "C:\\Windows\\calc.exe");
  EXPECT_EQ(log.saved[1].arguments, "");
  EXPECT_EQ(log.saved[1].showCommand, 3);
  EXPECT_FALSE(log.saved[1].icon.has_value());
  EXPECT_EQ(log.saved[1].savedTo, folders.root + u"\\_static\\calc.lnk");

  EXPECT_FALSE(log.saved[2].showCommand.has_value());
  EXPECT_FALSE(log.saved[2].icon.has_value());
  EXPECT_EQ(log.saved[2].savedTo, folders.root + u"\\Games\\archive.tar.lnk");

  // The run made the output root current and created the group folders in it.
  EXPECT_EQ(Tree(folders.RootUtf8()), (std::vector<std::string>{"Games/", "_static/"}));
}

// Each shortcut is named by the run's naming rule (the whole table of names
// is FileNames' test); the run hands the rule on.
TEST(ConvertList, NamesShortcutsByThePreference) {
  // The record has both a name and a description, so neither preference has to fall back on the
  // target "x.exe". Both texts contain the byte 0x5C inside a character, which a search for "\"
  // byte by byte would take for a separator.
  for (const auto preference : {TNamePreference::DescriptionFirst, TNamePreference::NameFirst}) {
    const bool nameFirst = preference == TNamePreference::NameFirst;
    SCOPED_TRACE(nameFirst ? "name first" : "description first");
    RunFolders folders;
    testsupport::WriteFileBytes(
        folders.list,
        ListFileBuilder().Chunk(Group("g", {ShortcutItem(kHyouji, "C:\\x.exe", kSofuto)})).Bytes());
    ShellLinkRecording log;
    ConvertList(folders.list, preference, RecordingEnvironment(folders.root, log));
    ASSERT_EQ(log.saved.size(), 1u);
    EXPECT_EQ(log.saved[0].savedTo,
              folders.root + u"\\_static\\" + platform::AnsiToUtf16((nameFirst ? kHyouji : kSofuto) + ".lnk"));
  }
}

// The same mapping as above, but through real link objects and back from the files, with Shift-JIS
// bytes in the arguments, the working folder, the target and the file names.
TEST(ConvertList, WritesFoldersAndShortcutsThatReadBack) {
  RunFolders folders;
  ListRecord minimised = ShortcutItem("Notes", "C:\\Windows\\notepad.exe", "Editor");
  minimised.texts[2] = "/a \"" + kSofuto + ".txt\"";
  minimised.texts[3] = "C:\\" + kTool;
  minimised.texts[4] = "C:\\Windows\\system32\\shell32.dll";
  minimised.numbers = {0, 12, 0, 1, 0, 0};
  minimised.flag = 1;
  // Has no description, arguments, icon or show mode, so the file read back must show empty texts,
  // icon index 0 and show command 1, the normal window.
  ListRecord plain = ShortcutItem(kHyouji, "C:\\" + kTool + "\\" + kHyouji + ".exe");
  ListRecord maximised = ShortcutItem("Big", "C:\\Games\\big.exe");
  maximised.numbers = {0, 0, 0, 2, 0, 0};
  testsupport::WriteFileBytes(folders.list, ListFileBuilder()
                                                .Chunk(Group("ignored", {minimised, plain}))
                                                .Chunk(Group(kHyouji, {}))
                                                .Chunk(Group(kSofuto, {maximised}))
                                                .Bytes());

  ConvertList(folders.list, TNamePreference::DescriptionFirst, RealEnvironment(folders.root));

  // The group without items still gets its folder, and the stored name "ignored" of the leading
  // group appears nowhere.
  EXPECT_EQ(Tree(folders.RootUtf8()),
            (std::vector<std::string>{"_static/", "_static/Editor.lnk", "_static/" + Utf8(kHyouji) + ".lnk",
                                      Utf8(kSofuto) + "/", Utf8(kSofuto) + "/Big.lnk", Utf8(kHyouji) + "/"}));

  // The properties stand in the order target, arguments, working folder, icon file, icon index,
  // show command. The Editor link thus expects index 12 from numbers[1] and command 7 from show
  // mode 1.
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
    const auto link = testsupport::ReadLinkProperties(folders.root + platform::AnsiToUtf16(e.file));
    // An unreadable link gives an empty optional, which must not be dereferenced below.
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
                                                .Chunk(Group("a", {ShortcutItem("one", "C:\\1.exe"), ShortcutItem("two", "C:\\2.exe")}))
                                                .Chunk(Group("Games", {ShortcutItem("three", "C:\\3.exe")}))
                                                .Bytes());
  ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root));
  const auto first = Tree(folders.RootUtf8());
  // Read between the two runs, because the second one replaces the file at the same path.
  const auto bytes = testsupport::ReadFileBytes(folders.root + u"\\Games\\three.lnk");
  ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root));

  EXPECT_EQ(first, (std::vector<std::string>{"Games/", "Games/three.lnk", "_static/", "_static/one.lnk",
                                             "_static/two.lnk"}));
  // An equal tree shows that the second run neither numbered its shortcuts around the existing
  // files nor left a temporary file behind.
  EXPECT_EQ(Tree(folders.RootUtf8()), first);
  // Without this check two failed reads, both empty, could pass for equal files.
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(testsupport::ReadFileBytes(folders.root + u"\\Games\\three.lnk"), bytes);
}

// An empty group name stands for "_static" only in the leading group. In a later group it adds
// nothing to the root, so the link folder ends in "\" and MakeShortcut joins another "\" before
// the file name.
TEST(ConvertList, LaterGroupWithEmptyNameSavesIntoTheOutputRoot) {
  RunFolders folders;
  testsupport::WriteFileBytes(folders.list, ListFileBuilder()
                                                .Chunk(Group("first", {ShortcutItem("one", "C:\\1.exe")}))
                                                .Chunk(Group("", {ShortcutItem("two", "C:\\2.exe")}))
                                                .Bytes());
  ShellLinkRecording log;
  ConvertList(folders.list, TNamePreference::NameFirst, RecordingEnvironment(folders.root, log));
  ASSERT_EQ(log.saved.size(), 2u);
  // The link folder is the root followed by "\"; the writer adds one more.
  EXPECT_EQ(log.saved[1].savedTo, folders.root + u"\\\\two.lnk");

  // The doubled separator names the output root itself on Windows as on posix.
  ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root));
  EXPECT_EQ(Tree(folders.RootUtf8()), (std::vector<std::string>{"_static/", "_static/one.lnk", "two.lnk"}));
}

// Each unsafe text is tried in three places: as a folder name, as a shortcut name, and as a target
// from which a name has to be taken. Separators and colons become "_", so "C:\x" gives the folder
// "C__x" with "C__x.lnk" from the name and "x.lnk" from the target. Device names get a "_" in
// front, also when they have an extension.
TEST(ConvertList, UnsafeNamesStayInsideTheOutputRoot) {
  // The text with a zero byte is given its length of 4, as the constructor would otherwise stop at
  // the zero and the record would hold no more than "..".
  const std::string unsafe[] = {"..",  "..\\..\\x", "a/b", "C:\\x", "\\\\server\\share", "...", ".. ", ".", "..\\",
                                std::string("..\0x", 4), "a:b\\" + kSofuto,
                                "grp\x95",  // a lead byte without its second byte
                                "NUL", "com1.txt"};
  RunFolders folders;
  ListFileBuilder builder;
  // Takes up "_static", so that the unsafe names all belong to later groups, whose stored names
  // are really used for folders.
  builder.Chunk(Group("first", {ShortcutItem("a", "C:\\a.exe")}));
  for (const auto& name : unsafe) builder.Chunk(Group(name, {ShortcutItem(name, "C:\\" + name + ".exe"), ShortcutItem("", name)}));
  testsupport::WriteFileBytes(folders.list, builder.Bytes());

  ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root));

  // Nothing beside the output root and the list file.
  std::vector<std::string> sandbox;
  // Looks one level deep at the folder around the output root: a name such as "..\..\x" that
  // escaped by one step would leave an entry here.
  for (const auto& entry : fs::directory_iterator(HostPath(folders.sandbox.HostPath()))) {
    sandbox.push_back(text::Utf16ToUtf8(entry.path().filename().u16string()));
  }
  std::sort(sandbox.begin(), sandbox.end());
  EXPECT_EQ(sandbox, (std::vector<std::string>{"out", "qav.dat"}));

  // Every folder a direct child of the root, every shortcut inside a folder.
  const auto tree = Tree(folders.RootUtf8());
  for (const auto& entry : tree) {
    SCOPED_TRACE(entry);
    // A folder directly under the root has one "/" at its end, and a shortcut inside such a folder
    // has one in the middle. A file in the root itself would have none, and anything nested deeper
    // at least two.
    EXPECT_EQ(std::count(entry.begin(), entry.end(), '/'), 1);
    if (entry.back() != '/') {
      // The length is tested first because size() - 4 is unsigned and would wrap round for a
      // shorter entry.
      EXPECT_TRUE(entry.size() >= 4 && entry.compare(entry.size() - 4, 4, ".lnk") == 0);
    }
  }
  // Each name loses only its separators, or its dots and spaces.
  // Base names keep their dots and blanks (".lnk" follows them); folder names
  // lose their trailing ones, so ".." and ".. " share the folder "___" with "...".
  const std::vector<std::string> expectedEntries = {"__/", "__/...lnk", "__/..lnk", "a_b/a_b.lnk", "C__x/C__x.lnk",
        "C__x/x.lnk", "__server_share/", "__server_share/share.lnk", "___/....lnk", "___/...lnk", "___/.. .lnk",
        "___/..lnk", "_/..lnk", "_/.lnk", ".._/.._.lnk",
        "a_b_" + Utf8(kSofuto) + "/a_b_" + Utf8(kSofuto) + ".lnk", "grp_/grp_.lnk", "_NUL/_NUL.lnk",
        "_com1.txt/_com1.txt.lnk", "_com1.txt/_com1.lnk"};
  // Searches for single entries instead of comparing the whole tree, which also holds others such
  // as "_static/a.lnk". Two traces: the target ".." loses its last dot as an extension and leaves
  // ".", giving "__/..lnk"; the target "." leaves nothing, giving "_/.lnk".
  for (const auto& expected : expectedEntries) {
    EXPECT_NE(std::find(tree.begin(), tree.end(), expected), tree.end()) << expected;
  }
}

// The run leaves the output root as the process's current folder, where a
// shortcut's relative target is resolved while it is saved.
TEST(ConvertList, MakesTheOutputRootTheCurrentFolder) {
  RunFolders folders;
  testsupport::WriteFileBytes(folders.list, ListFileBuilder().Chunk(Group("first", {})).Bytes());
  // The current folder belongs to the process and may be left over from an earlier test, so it is
  // first set to a place that is not the output root.
  ASSERT_TRUE(platform::SetCurrentFolder(folders.sandbox.Path()));
  ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root));
  // Compares the folders themselves, not their spelling, as the system may report the same folder
  // under another form of its path.
  EXPECT_TRUE(fs::equivalent(fs::current_path(), testsupport::FileSystemPathOf(folders.root)))
      << text::Utf16ToUtf8(fs::current_path().u16string());
}

// If the run went on after failing to enter its root, folders made by relative names would land in
// whatever folder is current. An empty folder is therefore made current, and it must stay empty.
TEST(ConvertList, OutputRootThatCannotBeEnteredGetsNoFoldersElsewhere) {
  RunFolders folders;
  testsupport::WriteFileBytes(folders.list, ListFileBuilder().Chunk(Group("first", {ShortcutItem("one", "C:\\1.exe")})).Bytes());
  const std::u16string elsewhere = folders.sandbox.Path() + u"\\elsewhere";
  ASSERT_TRUE(platform::CreateFolder(elsewhere));
  ASSERT_TRUE(platform::SetCurrentFolder(elsewhere));
  const std::u16string missingRoot = folders.root + u"\\missing";

  // Its shortcuts cannot be saved, and the run says so.
  EXPECT_THROW(ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(missingRoot)),
               UnsavedShortcutsError);

  EXPECT_TRUE(Tree(folders.sandbox.HostPath() + "/elsewhere").empty());
  // The root that does not exist is not created on the way either.
  EXPECT_TRUE(Tree(folders.RootUtf8()).empty());
}

TEST(ConvertList, GroupNamesAreCutAtAZeroByte) {
  RunFolders folders;
  // The explicit length 6 keeps the zero byte and the "oup" after it in the record; a plain
  // literal would end at "Gr" and there would be nothing to cut.
  testsupport::WriteFileBytes(folders.list, ListFileBuilder()
                                                .Chunk(Group("first", {}))
                                                .Chunk(Group(std::string("Gr\0oup", 6), {ShortcutItem("x", "C:\\x.exe")}))
                                                .Bytes());
  ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root));
  EXPECT_EQ(Tree(folders.RootUtf8()), (std::vector<std::string>{"Gr/", "Gr/x.lnk", "_static/"}));
}

// The list is opened before anything is made, so a run that fails there leaves no folder and
// creates no link object.
TEST(ConvertList, MissingListEndsTheRunWithTheOpenError) {
  RunFolders folders;
  ShellLinkRecording log;
  const std::u16string missing = folders.sandbox.Path() + u"\\missing.dat";
  try {
    ConvertList(missing, TNamePreference::DescriptionFirst, RecordingEnvironment(folders.root, log));
    // FAIL returns from the test, so the checks after the handler are reached only when the
    // expected error was caught. An exception of another type is reported by the test framework as
    // a failure.
    FAIL() << "no error";
  } catch (const errors::FileOpenError& error) {
    EXPECT_EQ(error.Message(), u"ファイル " + missing + u" は開けません");
  }
  EXPECT_TRUE(log.saved.empty());
  EXPECT_TRUE(Tree(folders.RootUtf8()).empty());
}

TEST(ConvertList, DamagedListKeepsWhatCameBefore) {
  RunFolders folders;
  ListFileBuilder builder;
  builder.Chunk(Group("first", {ShortcutItem("one", "C:\\1.exe")}));
  builder.Chunk(Group("Games", {ShortcutItem("two", "C:\\2.exe"), ShortcutItem("three", "C:\\3.exe")}));
  // Cut the file inside the last record.
  const auto& last = builder.Chunks().back().records.back();
  // The bytes end 20 into the record of "three", whose group header and first item are still
  // whole. So "two" is saved although its own group is damaged: items are written as they are
  // read, not once the group is complete.
  testsupport::WriteFileBytes(folders.list, builder.Bytes().substr(0, last.start + 20));

  EXPECT_THROW(ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root)), ListFormatError);
  EXPECT_EQ(Tree(folders.RootUtf8()),
            (std::vector<std::string>{"Games/", "Games/two.lnk", "_static/", "_static/one.lnk"}));
}

TEST(ConvertList, ShellLinkFailureEndsTheRunAndClosesTheList) {
  RunFolders folders;
  testsupport::WriteFileBytes(folders.list, ListFileBuilder()
                                                .Chunk(Group("first", {ShortcutItem("one", "C:\\1.exe"), ShortcutItem("two", "C:\\2.exe")}))
                                                .Chunk(Group("later", {ShortcutItem("three", "C:\\3.exe")}))
                                                .Bytes());
  ShellLinkRecording log;
  int created = 0;
  // A failing HRESULT has its top bit set and is negative as a signed 32-bit number: 0x80040154 is
  // 2147746132, and less 4294967296 that makes -2147221164. The decimal form keeps this value also
  // where long has 64 bits.
  const long classNotRegistered = -2147221164;  // 0x80040154
  TConversionEnvironment environment{folders.root, [&](unsigned) -> std::unique_ptr<platform::ShellLink> {
                                       // The first shortcut is made and saved and the second
                                       // creation throws. Unlike a failed save, which is counted
                                       // while the run continues, this ends the run at once.
                                       if (++created == 2) throw errors::ComError(classNotRegistered, u"Class not registered");
                                       return std::make_unique<testsupport::RecordingShellLink>(log);
                                     },
                                     platform::AnsiCodePage()};
  EXPECT_THROW(ConvertList(folders.list, TNamePreference::NameFirst, environment), errors::ComError);
  ASSERT_EQ(log.saved.size(), 1u);
  // Exactly two creations, and below no folder "later", show that nothing was tried after the
  // failure.
  EXPECT_EQ(created, 2);
  EXPECT_EQ(Tree(folders.RootUtf8()), (std::vector<std::string>{"_static/"}));
  // The list file is closed: it can be opened again without sharing.
  EXPECT_NO_THROW(platform::ReadOnlyFile::Open(folders.list));
}

// A file in which no chunk is found is not an error: the run returns normally, and an exception
// here would fail the test.
TEST(ConvertList, ListWithoutChunksCreatesNothing) {
  RunFolders folders;
  testsupport::WriteFileBytes(folders.list, ListFileBuilder().Raw("not a list, no tag on a step").Bytes());
  ShellLinkRecording log;
  ConvertList(folders.list, TNamePreference::DescriptionFirst, RecordingEnvironment(folders.root, log));
  EXPECT_TRUE(log.saved.empty());
  EXPECT_TRUE(Tree(folders.RootUtf8()).empty());
}

namespace {

// A run that names its shortcuts after the given descriptions, one group each
// (a group per entry of `groups`, the first being "_static").
std::vector<std::string> TreeOfRun(const std::vector<std::pair<std::string, std::vector<ListRecord>>>& groups) {
  RunFolders folders;
  ListFileBuilder builder;
  for (const auto& [name, items] : groups) builder.Chunk(Group(name, items));
  testsupport::WriteFileBytes(folders.list, builder.Bytes());
  // Uses real link files, so two shortcuts that were given the same path would overwrite each
  // other and an entry would be absent from the tree.
  ConvertList(folders.list, TNamePreference::DescriptionFirst, RealEnvironment(folders.root));
  return Tree(folders.RootUtf8());
}

struct DuplicateCase {
  const char* label;
  // Group names with their items, in the order of the list; the order matters, because the earlier
  // of two equal names keeps it unnumbered.
  std::vector<std::pair<std::string, std::vector<ListRecord>>> groups;
  std::vector<std::string> tree;
};

// Names are counted per folder and without regard to case, and two groups of one name share a
// folder and its count. In the case like a numbered name, the first "x" gets x.lnk, the second
// takes "x (2)", and the item really called "x (2)" finds that taken and becomes "x (2) (2)". The
// last case is about characters, not duplicates: those that Windows forbids in file names become
// "_", while blanks and a final dot stay, as ".lnk" follows them.
std::vector<DuplicateCase> DuplicateCases() {
  return {
      {"SameDescription",
       {{"g", {ShortcutItem("", "C:\\a.exe", "Editor"), ShortcutItem("", "C:\\b.exe", "Editor"), ShortcutItem("", "C:\\c.exe", "Editor")}}},
       {"_static/", "_static/Editor (2).lnk", "_static/Editor (3).lnk", "_static/Editor.lnk"}},
      {"SameFileNameFromTwoFolders",
       {{"g", {ShortcutItem("", "C:\\One\\setup.exe"), ShortcutItem("", "D:\\Two\\setup.exe")}}},
       {"_static/", "_static/setup (2).lnk", "_static/setup.lnk"}},
      {"NamesThatDifferOnlyInCase",
       {{"g", {ShortcutItem("", "C:\\a.exe", "Editor"), ShortcutItem("", "C:\\b.exe", "EDITOR"), ShortcutItem("", "C:\\c.exe", "editor")}}},
       {"_static/", "_static/EDITOR (2).lnk", "_static/Editor.lnk", "_static/editor (3).lnk"}},
      {"TwoGroupsWithOneFolderName",
       {{"first", {}}, {"Tools", {ShortcutItem("", "C:\\a.exe", "Editor")}}, {"Tools", {ShortcutItem("", "C:\\b.exe", "Editor")}}},
       {"Tools/", "Tools/Editor (2).lnk", "Tools/Editor.lnk", "_static/"}},
      {"ANameLikeANumberedOne",
       {{"g", {ShortcutItem("", "C:\\a.exe", "x"), ShortcutItem("", "C:\\b.exe", "x"), ShortcutItem("", "C:\\c.exe", "x (2)")}}},
       {"_static/", "_static/x (2) (2).lnk", "_static/x (2).lnk", "_static/x.lnk"}},
      {"SameNameInTwoFoldersIsNoDuplicate",
       {{"first", {ShortcutItem("", "C:\\a.exe", "Editor")}}, {"other", {ShortcutItem("", "C:\\b.exe", "Editor")}}},
       {"_static/", "_static/Editor.lnk", "other/", "other/Editor.lnk"}},
      {"NamesWindowsCannotHold",
       {{"g",
         {ShortcutItem("", "C:\\a.exe", "What's new?"), ShortcutItem("", "C:\\b.exe", "<\x8D\xEC\x8B\xC6\x92\x86>"),
          ShortcutItem("", "C:\\c.exe", "A|B"), ShortcutItem("", "C:\\d.exe", "\x90\xDD\x92\xE8*"), ShortcutItem("", "C:\\e.exe", "   "),
          ShortcutItem("", "C:\\f.exe", "Ver.")}}},
       {"_static/", "_static/   .lnk", "_static/A_B.lnk", "_static/Ver..lnk", "_static/What's new_.lnk",
        "_static/_作業中_.lnk", "_static/設定_.lnk"}},
  };
}

// Found by the test framework by its name and used when it prints a parameter, so a failure shows
// the label and not the raw bytes of the struct.
void PrintTo(const DuplicateCase& c, std::ostream* out) { *out << c.label; }

class Duplicates : public testing::TestWithParam<DuplicateCase> {};

}  // namespace

TEST_P(Duplicates, EveryShortcutKeepsAPathOfItsOwn) {
  const DuplicateCase& c = GetParam();
  std::vector<std::string> expected = c.tree;
  // The cases may list their trees in any order; the copy is sorted by bytes as Tree sorts its
  // result.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(TreeOfRun(c.groups), expected);
}

INSTANTIATE_TEST_SUITE_P(ConvertList, Duplicates, testing::ValuesIn(DuplicateCases()), testsupport::LabelName());

TEST(ConvertList, ASecondRunNumbersDuplicatesAlike) {
  RunFolders folders;
  ListRecord first = ShortcutItem("", "C:\\a.exe", "Editor");
  ListRecord second = ShortcutItem("", "C:\\b.exe", "Editor");
  testsupport::WriteFileBytes(folders.list, ListFileBuilder().Chunk(Group("g", {first, second})).Bytes());
  ConvertList(folders.list, TNamePreference::DescriptionFirst, RealEnvironment(folders.root));
  const auto tree = Tree(folders.RootUtf8());
  const auto numbered = testsupport::ReadFileBytes(folders.root + u"\\_static\\Editor (2).lnk");
  // A run that chose numbers by looking at the disk would find both names taken now and add
  // further files. Counting within the list gives the same two paths again, and the files are
  // replaced with equal bytes.
  ConvertList(folders.list, TNamePreference::DescriptionFirst, RealEnvironment(folders.root));
  EXPECT_EQ(Tree(folders.RootUtf8()), tree) << "numbers come from the list, not from what is on disk";
  EXPECT_EQ(testsupport::ReadFileBytes(folders.root + u"\\_static\\Editor (2).lnk"), numbered);
  const auto link = testsupport::ReadLinkProperties(folders.root + u"\\_static\\Editor (2).lnk");
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->Path, "C:\\b.exe") << "the later item gets the number";
}

TEST(ConvertList, ReportsShortcutsThatCouldNotBeSaved) {
  RunFolders folders;
  // A file where the group "Blocked" wants its folder: the folder cannot be
  // made, and its shortcuts cannot be saved.
  testsupport::WriteFileBytes(folders.root + u"\\Blocked", "a file, not a folder");
  testsupport::WriteFileBytes(folders.list, ListFileBuilder()
                                                .Chunk(Group("first", {ShortcutItem("one", "C:\\1.exe")}))
                                                .Chunk(Group("Blocked", {ShortcutItem("two", "C:\\2.exe"), ShortcutItem("three", "C:\\3.exe")}))
                                                .Chunk(Group("Games", {ShortcutItem("four", "C:\\4.exe")}))
                                                .Bytes());
  try {
    ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root));
    FAIL() << "the unsaved shortcuts passed silently";
  } catch (const UnsavedShortcutsError& error) {
    // Both items of the blocked group are counted, and the message names the first of them only.
    // The group after it is still written, so a failed save does not end the run.
    EXPECT_EQ(error.Count(), 2);
    EXPECT_EQ(error.Message(),
              u"ショートカット 2 個を保存できませんでした (最初: " + folders.root + u"\\Blocked\\two.lnk)");
  }
  // "Blocked" has no "/" at its end: it is still the file that stood in the way.
  EXPECT_EQ(Tree(folders.RootUtf8()),
            (std::vector<std::string>{"Blocked", "Games/", "Games/four.lnk", "_static/", "_static/one.lnk"}))
      << "everything else was written, also after the failures";
}

// Two troubles in one run: the folder cannot be made, and the list breaks off inside its last
// record. The error thrown is the one for unsaved shortcuts, with the text about the damaged list
// ahead of its own, so neither is lost.
TEST(ConvertList, ADamagedListWithUnsavedShortcutsSaysBothInOneMessage) {
  RunFolders folders;
  testsupport::WriteFileBytes(folders.root + u"\\Blocked", "a file, not a folder");
  ListFileBuilder builder;
  builder.Chunk(Group("first", {ShortcutItem("one", "C:\\1.exe")}));
  builder.Chunk(Group("Blocked", {ShortcutItem("two", "C:\\2.exe"), ShortcutItem("three", "C:\\3.exe")}));
  const auto& last = builder.Chunks().back().records.back();
  testsupport::WriteFileBytes(folders.list, builder.Bytes().substr(0, last.start + 20));
  try {
    ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(folders.root));
    FAIL() << "no error";
  } catch (const UnsavedShortcutsError& error) {
    // One and not two, because "three" lies in the damaged record and was never handed on to be
    // saved.
    EXPECT_EQ(error.Count(), 1);
    EXPECT_EQ(error.Message(), u"ファイル " + folders.list + u" の形式が正しくありません.\n" +
                                   u"ショートカット 1 個を保存できませんでした (最初: " + folders.root +
                                   u"\\Blocked\\two.lnk)");
  }
  EXPECT_EQ(Tree(folders.RootUtf8()), (std::vector<std::string>{"Blocked", "_static/", "_static/one.lnk"}));
}

TEST(ConvertList, ASaveOntoTheListItselfFailsAndKeepsTheList) {
  RunFolders folders;
  // The list lies where the run's first shortcut goes: the run holds it open,
  // so that save fails, as on Windows, instead of overwriting the list.
  ASSERT_TRUE(platform::CreateFolder(folders.root + u"\\_static"));
  const std::u16string list = folders.root + u"\\_static\\one.lnk";
  const std::string bytes = ListFileBuilder().Chunk(Group("first", {ShortcutItem("one", "C:\\1.exe"), ShortcutItem("two", "C:\\2.exe")})).Bytes();
  testsupport::WriteFileBytes(list, bytes);
  EXPECT_THROW(ConvertList(list, TNamePreference::NameFirst, RealEnvironment(folders.root)), UnsavedShortcutsError);
  EXPECT_EQ(testsupport::ReadFileBytes(list), bytes);
  // The entry one.lnk is the list itself, unchanged as checked above; "two" was still written
  // after the failed save.
  EXPECT_EQ(Tree(folders.RootUtf8()), (std::vector<std::string>{"_static/", "_static/one.lnk", "_static/two.lnk"}));
}

TEST(ConvertList, WritesIntoAnOutputRootBeyondTheAnsiCodePage) {
  RunFolders folders;
  // Accented and Hangul letters that code page 932 lacks, and an emoji that takes two UTF-16
  // units. The root has to stay UTF-16 down to the save, as a detour through the code page's bytes
  // would lose these characters.
  const std::u16string root = folders.root + u"\\café 한글 x😀y";
  ASSERT_TRUE(platform::CreateFolder(root));
  testsupport::WriteFileBytes(folders.list, ListFileBuilder().Chunk(Group("first", {ShortcutItem("one", "C:\\1.exe")})).Bytes());
  ConvertList(folders.list, TNamePreference::NameFirst, RealEnvironment(root));
  EXPECT_EQ(Tree(folders.RootUtf8()),
            (std::vector<std::string>{"café 한글 x😀y/", "café 한글 x😀y/_static/", "café 한글 x😀y/_static/one.lnk"}));
}

TEST(ConvertList, TellsItsWatcherHowFarItIs) {
  RunFolders folders;
  const std::string bytes =
      ListFileBuilder().Chunk(Group("first", {ShortcutItem("one", "C:\\1.exe"), ShortcutItem("two", "C:\\2.exe")})).Bytes();
  testsupport::WriteFileBytes(folders.list, bytes);
  ShellLinkRecording log;
  TConversionEnvironment environment = RecordingEnvironment(folders.root, log);
  std::vector<std::pair<std::int64_t, std::size_t>> reports;  // bytes read, shortcuts saved by then
  // Stores with each report how many shortcuts had been saved by then, which ties the progress to
  // the work done. The total must be the list's size in every call.
  environment.Progress = [&](std::int64_t bytesRead, std::int64_t fileBytes) {
    EXPECT_EQ(fileBytes, static_cast<std::int64_t>(bytes.size()));
    reports.emplace_back(bytesRead, log.saved.size());
  };
  ConvertList(folders.list, TNamePreference::NameFirst, environment);
  ASSERT_FALSE(reports.empty());
  // The last report has to come after the last save, with the whole file read, or a progress bar
  // would end short of full.
  EXPECT_EQ(reports.back(), (std::pair<std::int64_t, std::size_t>(static_cast<std::int64_t>(bytes.size()), 2u)));
  EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [](const auto& report) { return report.second == 1u; }))
      << "told between the items, not only at the end";
}

namespace {

// The window stops a run by throwing from its watcher something that is no
// std::exception; shortcuts that failed before the stop are still reported.
struct StopCase {
  const char* label;
  bool savesSucceed;
  bool watcherThrowsAnError;  // a std::exception, not a stop
  // What leaves ConvertList. A stop gives way to the report of unsaved shortcuts if there are any,
  // so they are not lost when the user stops; a real error of the watcher passes through even
  // after a failed save.
  enum class Outcome { kTheStop, kTheUnsavedReport, kTheWatchersError } outcome;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.label; }

class StoppedRun : public testing::TestWithParam<StopCase> {};

// Has no base class, so a handler for std::exception does not catch it; that is how it differs
// from the watcher's error.
struct Stop {};

TEST_P(StoppedRun, ReportsWhatCouldNotBeSavedBeforeTheStop) {
  const StopCase& c = GetParam();
  RunFolders folders;
  testsupport::WriteFileBytes(
      folders.list,
      ListFileBuilder()
          .Chunk(Group("first", {ShortcutItem("one", "C:\\1.exe"), ShortcutItem("two", "C:\\2.exe")}))
          .Chunk(Group("Games", {ShortcutItem("three", "C:\\3.exe")}))
          .Bytes());
  ShellLinkRecording log;
  log.saveSucceeds = c.savesSucceed;
  TConversionEnvironment environment = RecordingEnvironment(folders.root, log);
  int creations = 0;
  // Stops once the first shortcut is in hand: one save was asked for.
  environment.Progress = [&](std::int64_t, std::int64_t) {
    // Reports may come before any shortcut is made, when both counts are 0, and those are let
    // pass. The first report after a link object was created finds 1 against 0 and throws.
    if (log.created == creations) return;
    creations = log.created;
    if (c.watcherThrowsAnError) throw std::runtime_error("the watcher failed");
    throw Stop{};
  };
  // Starts as the first enumerator, kTheStop, which means nothing until a handler has set it; if
  // ConvertList returns normally, FAIL leaves the test before the value is compared.
  StopCase::Outcome outcome{};
  try {
    ConvertList(folders.list, TNamePreference::NameFirst, environment);
    FAIL() << "the run went on to its end";
  } catch (const UnsavedShortcutsError& error) {
    outcome = StopCase::Outcome::kTheUnsavedReport;
    EXPECT_EQ(error.Message(), u"ショートカット 1 個を保存できませんでした (最初: " + folders.root + u"\\_static\\one.lnk)")
        << "the same text as at the end of a run";
  } catch (const Stop&) {
    outcome = StopCase::Outcome::kTheStop;
  } catch (const std::runtime_error&) {
    outcome = StopCase::Outcome::kTheWatchersError;
  }
  EXPECT_EQ(outcome, c.outcome);
  EXPECT_EQ(log.created, 1) << "stopped after the shortcut in hand";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedRun,
    testing::Values(
        StopCase{"a stop after a failed save", false, false, StopCase::Outcome::kTheUnsavedReport},
        StopCase{"a stop after saves that succeeded", true, false, StopCase::Outcome::kTheStop},
        StopCase{"an error of the watcher after a failed save", false, true, StopCase::Outcome::kTheWatchersError}),
    testsupport::LabelName());

}  // namespace

// A run handed Shift-JIS names its folders and shortcuts, numbers its
// duplicates, reports what it could not save and makes every shell link
// object by that code page, whatever the system's (the Windows tests run
// this on code page 1252 too).
TEST(ShiftJisRun, NamesAndMakesEverythingByItsCodePage) {
  // The names are chosen for the byte 0x5C at the end of a character. The first item has no name,
  // so it is taken from its target: a search for "\" byte by byte would stop inside the last
  // character before ".exe" and leave an empty name, where the right answer is 表.
  RunFolders folders;
  const std::string kSo = "\x83\x5C";    // ソ
  const std::string kHyou = "\x95\x5C";  // 表
  const std::string group = kHyou + "\x8E\xA6" + kSo + "\x83\x74\x83\x67";  // 表示ソフト
  const std::string name = kSo + "\x81\x5B\x83\x58" + kHyou;                // ソース表
  testsupport::WriteFileBytes(
      folders.list, ListFileBuilder()
                        .Chunk(Group("first", {ShortcutItem("", "C:\\" + kSo + "\\" + kHyou + ".exe")}))
                        .Chunk(Group(group, {ShortcutItem(name, "C:\\a.exe"), ShortcutItem(name, "C:\\b.exe")}))
                        .Bytes());
  ShellLinkRecording log;
  TConversionEnvironment environment = RecordingEnvironment(folders.root, log);
  // Replaces the system's code page that RecordingEnvironment filled in; the naming, the numbering
  // and the link objects must all follow this value.
  environment.CodePage = platform::kShiftJis;
  ConvertList(folders.list, TNamePreference::NameFirst, environment);
  std::vector<std::u16string> savedTo;
  for (const auto& saved : log.saved) savedTo.push_back(saved.savedTo);
  EXPECT_EQ(savedTo, (std::vector<std::u16string>{folders.root + u"\\_static\\表.lnk",
                                                  folders.root + u"\\表示ソフト\\ソース表.lnk",
                                                  folders.root + u"\\表示ソフト\\ソース表 (2).lnk"}));
  // One entry for each of the three shortcuts: the code page reached the factory on every
  // creation.
  EXPECT_EQ(log.codePages, (std::vector<unsigned>(3, platform::kShiftJis)));

  ShellLinkRecording failing;
  failing.saveSucceeds = false;
  environment = RecordingEnvironment(folders.root, failing);
  // The environment was built anew for the failing log and holds the system's code page again, so
  // the choice has to be repeated.
  environment.CodePage = platform::kShiftJis;
  try {
    ConvertList(folders.list, TNamePreference::NameFirst, environment);
    ADD_FAILURE() << "no report of the unsaved shortcuts";
  } catch (const UnsavedShortcutsError& error) {
    // All three saves were tried although the first one failed, and the path in the message is
    // decoded by the run's code page as well.
    EXPECT_EQ(error.Count(), 3);
    EXPECT_NE(error.Message().find(folders.root + u"\\_static\\表.lnk"), std::u16string::npos);
  }
}

// The run over a list read already is the run over its path: the same
// shortcuts, with the same texts, saved to the same places.
TEST(ConvertListOfAReadList, WritesWhatTheRunOverItsPathWrites) {
  RunFolders folders;
  ListRecord item = ShortcutItem(kDentaku, "C:\\" + kTool + "\\" + kDentaku + ".exe");
  item.texts[2] = "/" + kDentaku;
  testsupport::WriteFileBytes(
      folders.list, ListFileBuilder().Chunk(Group("x", {item})).Chunk(Group(kTool, {item, item})).Bytes());
  // Both runs use the same folders but a log of their own. Nothing but folders is on the disk
  // after the first, so the second starts without earlier shortcuts in its way.
  auto run = [&](bool readFirst) {
    ShellLinkRecording log;
    TConversionEnvironment environment = RecordingEnvironment(folders.root, log);
    environment.CodePage = platform::kShiftJis;
    if (readFirst) {
      // The overload for a list already loaded; the other branch takes the path and reads the file
      // itself.
      ConvertList(LoadListFile(folders.list), TNamePreference::NameFirst, environment);
    } else {
      ConvertList(folders.list, TNamePreference::NameFirst, environment);
    }
    std::vector<std::string> saved;
    for (const auto& shortcut : log.saved) {
      // Joins what identifies a shortcut into one string, so that a difference between the runs is
      // printed readably. The item stands twice in the second group, so the saved path also covers
      // the numbering.
      saved.push_back(text::Utf16ToUtf8(shortcut.savedTo) + "|" + shortcut.path + "|" + shortcut.arguments);
    }
    return saved;
  };
  const std::vector<std::string> overItsPath = run(false);
  // Makes sure that there is something to compare, since two empty results would be equal too.
  EXPECT_EQ(overItsPath.size(), 3u);
  EXPECT_EQ(run(true), overItsPath);
}
