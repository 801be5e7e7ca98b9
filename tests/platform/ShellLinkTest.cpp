// The platform's shell link object, whichever it is: saving and its failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "text/Text.h"
#include "tests/support/LinkFileReader.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

namespace {

namespace fs = std::filesystem;

// The folder name is UTF-8 and goes through UTF-16, because a path built from a narrow string on
// Windows would be read in the ANSI code page. The order of the names is unspecified; the tests
// therefore expect one name at most.
std::vector<std::u16string> NamesIn(const std::string& hostFolder) {
  std::vector<std::u16string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(text::Utf8ToUtf16(hostFolder)))) {
    names.push_back(entry.path().filename().u16string());
  }
  return names;
}

// Each call has its own object and its own run. The run ends before the function returns and
// removes the temporary files it was handed, so a listing made afterwards shows the final state.
bool SaveLink(const std::string& target, const std::u16string& path) {
  const auto link = platform::CreateShellLink(platform::AnsiCodePage());
  platform::SaveRun run;
  link->SetPath(target.c_str());
  return link->Save(path, run);
}

// A link without link info gives an empty target, so the caller's comparison fails instead of
// reading an absent value.
std::string TargetOf(const std::string& bytes) {
  const auto file = testsupport::ParseLinkFile(bytes);
  return file.linkInfo ? file.linkInfo->localBasePath : std::string();
}

}  // namespace

TEST(ShellLink, SavesAFileNamedDotLnk) {
  TempFolder folder;
  // The name is nothing but the extension, which std::filesystem takes for a stem without an
  // extension; the save must neither refuse it nor add to it.
  EXPECT_TRUE(SaveLink("C:\\Tools\\calc.exe", folder.Path() + u"\\.lnk"));
  EXPECT_EQ(NamesIn(folder.HostPath()), std::vector<std::u16string>{u".lnk"}) << "and no temporary file";
  EXPECT_EQ(TargetOf(testsupport::ReadFileBytes(folder.Path() + u"\\.lnk")), "C:\\Tools\\calc.exe");
}

TEST(ShellLink, SavesJapaneseFileNames) {
  TempFolder folder;
  // The second byte of 表 is 0x5C, so the name has to be converted as a whole before anything looks
  // for backslashes in it.
  EXPECT_TRUE(SaveLink("C:\\a.exe", folder.Path() + platform::AnsiToUtf16("\\\x95\x5C\x8E\xA6.lnk")));  // 表示.lnk
  EXPECT_EQ(NamesIn(folder.HostPath()), std::vector<std::u16string>{u"表示.lnk"});
}

TEST(ShellLink, SaveIntoAMissingFolderWritesNothing) {
  TempFolder folder;
  // A save makes the file only, never the folder it should go into.
  EXPECT_FALSE(SaveLink("C:\\a.exe", folder.Path() + u"\\nosuch\\a.lnk"));
  EXPECT_TRUE(NamesIn(folder.HostPath()).empty()) << "neither the folder nor any file appears";
}

TEST(ShellLink, SaveReplacesAnExistingShortcut) {
  TempFolder folder;
  const std::u16string path = folder.Path() + u"\\a.lnk";
  SaveLink("C:\\old.exe", path);
  ASSERT_EQ(TargetOf(testsupport::ReadFileBytes(path)), "C:\\old.exe");
  SaveLink("C:\\new.exe", path);
  EXPECT_EQ(TargetOf(testsupport::ReadFileBytes(path)), "C:\\new.exe");
  EXPECT_EQ(NamesIn(folder.HostPath()).size(), 1u);

  // The old file need not be a shortcut: it is replaced and not read or updated.
  testsupport::WriteFileBytes(path, "not a shortcut");
  SaveLink("C:\\newer.exe", path);
  EXPECT_EQ(TargetOf(testsupport::ReadFileBytes(path)), "C:\\newer.exe");
}

TEST(ShellLink, AnObjectCanBeSavedTwice) {
  TempFolder folder;
  const auto link = platform::CreateShellLink(platform::AnsiCodePage());
  platform::SaveRun run;
  link->SetPath("C:\\a.exe");
  link->Save(folder.Path() + u"\\1.lnk", run);
  link->SetArguments("-x");
  // The second save carries over the target set before the first and adds the arguments, with
  // nothing reset in between.
  link->Save(folder.Path() + u"\\2.lnk", run);
  const auto first = testsupport::ParseLinkFile(testsupport::ReadFileBytes(folder.Path() + u"\\1.lnk"));
  const auto second = testsupport::ParseLinkFile(testsupport::ReadFileBytes(folder.Path() + u"\\2.lnk"));
  // Arguments may be absent or stored as an empty string; both count as none.
  EXPECT_FALSE(first.arguments && !first.arguments->value.empty()) << "a save of a copy: the first file stays";
  ASSERT_TRUE(second.arguments.has_value());
  EXPECT_EQ(testsupport::WithoutTrailingNul(second.arguments->value), u"-x");
}

// Windows cannot replace a file that is open without sharing, such as the list
// the run reads; the posix object fails the same way.
TEST(ShellLink, ASaveOntoAFileHeldOpenFailsAndKeepsIt) {
  TempFolder folder;
  const std::u16string path = folder.Path() + u"\\held.lnk";
  testsupport::WriteFileBytes(path, "the list being read");
  {
    // The handle is closed at the end of this block, before the content is read and before the
    // save that must succeed.
    const auto held = platform::ReadOnlyFile::Open(path);
    EXPECT_FALSE(SaveLink("C:\\a.exe", path));
    EXPECT_EQ(NamesIn(folder.HostPath()), std::vector<std::u16string>{u"held.lnk"}) << "no temporary file left";
  }
  // Read once closed: on Windows nobody else may read it while it is held.
  EXPECT_EQ(testsupport::ReadFileBytes(path), "the list being read");
  EXPECT_TRUE(SaveLink("C:\\a.exe", path)) << "once closed, the file can be replaced";
  EXPECT_EQ(TargetOf(testsupport::ReadFileBytes(path)), "C:\\a.exe");
}

// A full disk: the save fails, and the shortcut saved before stays whole.
TEST(ShellLink, ASaveOnAFullDiskKeepsTheOldShortcut) {
  const char* testTmp = std::getenv("QAV2LNK_TEST_TMP");
  // An empty variable counts as unset; otherwise the test would work in /small-disk at the root.
  if (testTmp == nullptr || *testTmp == '\0') GTEST_SKIP() << "run through CTest, which mounts the small file system";
  const std::string smallDisk = std::string(testTmp) + "/small-disk";
  const std::u16string disk = testsupport::ProgramPathOfHostPath(smallDisk);
  const std::u16string folder = disk + u"\\full";
  const fs::path filler = testsupport::FileSystemPathOf(disk + u"\\filler");
  std::error_code ignored;
  // This place has a fixed name and outlives the test, unlike a TempFolder. A filler left by an
  // interrupted run would leave the disk full before the first save.
  fs::remove_all(testsupport::FileSystemPathOf(folder), ignored);
  fs::remove(filler, ignored);
  ASSERT_TRUE(platform::CreateFolder(folder));
  const std::u16string path = folder + u"\\a.lnk";
  // 3 + 200 + 4 = 207 characters, the same length as the target tried on the full disk, so the two
  // shortcuts differ in content and not in size.
  const std::string longTarget = "C:\\" + std::string(200, 'o') + ".exe";
  // Saved while there is still room, as this is the shortcut that has to survive.
  ASSERT_TRUE(SaveLink(longTarget, path));
  const std::string before = testsupport::ReadFileBytes(path);
  const auto names = [&] { return NamesIn(text::Utf16ToUtf8(testsupport::FileSystemPathOf(folder).u16string())); };

  // Fill what is left, a page at a time, then byte by byte.
  bool full = false;
  {
    std::ofstream out(filler, std::ios::binary);
    out.rdbuf()->pubsetbuf(nullptr, 0);
    const std::string page(4096, 'f');
    // Gives up after 1024 pages, 4 MiB. A disk that takes them all is no small file system, and
    // `full` stays false so that the test is skipped below.
    for (int i = 0; i < 1024 && !full; ++i) full = !out.write(page.data(), static_cast<std::streamsize>(page.size()));
    // The failed write left the stream in an error state, in which each further put would fail
    // without trying the disk.
    out.clear();
    // The flush sends each byte to the disk at once, so the loop ends at the first byte that finds
    // no room.
    while (full && out.put('f').flush()) {
    }
  }
  if (!full) {
    // Removed before the skip, because GTEST_SKIP returns from the test.
    fs::remove(filler, ignored);
    GTEST_SKIP() << smallDisk << " is a plain folder, no small file system (mounting one needs root)";
  }

  EXPECT_FALSE(SaveLink("C:\\" + std::string(200, 'n') + ".exe", path));
  EXPECT_EQ(testsupport::ReadFileBytes(path), before) << "the earlier shortcut is whole";
  EXPECT_EQ(names(), std::vector<std::u16string>{u"a.lnk"}) << "no temporary file left";
  // Without an old file there is nothing to fall back on, so b.lnk must not appear at all.
  EXPECT_FALSE(SaveLink(longTarget, folder + u"\\b.lnk"));
  EXPECT_EQ(names(), std::vector<std::u16string>{u"a.lnk"}) << "a new shortcut that cannot be saved leaves nothing";

  // With an error code given, a failed removal does not throw. What an early return leaves behind
  // is cleared at the start of the next run.
  fs::remove(filler, ignored);
  fs::remove_all(testsupport::FileSystemPathOf(folder), ignored);
}
