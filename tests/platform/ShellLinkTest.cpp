// The platform's shell link object, whichever it is: saving and its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "tests/support/LinkFileReader.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

namespace {

namespace fs = std::filesystem;

std::vector<std::u16string> NamesIn(const std::string& hostFolder) {
  std::vector<std::u16string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(platform::Utf8ToUtf16(hostFolder)))) {
    names.push_back(entry.path().filename().u16string());
  }
  return names;
}

void SaveLink(const std::string& target, const std::string& ansiPath) {
  const auto link = platform::CreateShellLink();
  link->SetPath(target.c_str());
  link->Save(platform::AnsiToUtf16(ansiPath));
}

std::string TargetOf(const std::string& bytes) {
  const auto file = testsupport::ParseLinkFile(bytes);
  return file.linkInfo ? file.linkInfo->localBasePath : std::string();
}

}  // namespace

TEST(ShellLink, SavesAFileNamedDotLnk) {
  TempFolder folder;
  SaveLink("C:\\Tools\\calc.exe", folder.AnsiPath() + "\\.lnk");
  EXPECT_EQ(NamesIn(folder.HostPath()), std::vector<std::u16string>{u".lnk"}) << "and no temporary file";
  EXPECT_EQ(TargetOf(testsupport::ReadFileBytes(folder.AnsiPath() + "\\.lnk")), "C:\\Tools\\calc.exe");
}

TEST(ShellLink, SavesJapaneseFileNames) {
  TempFolder folder;
  SaveLink("C:\\a.exe", folder.AnsiPath() + "\\\x95\x5C\x8E\xA6.lnk");  // 表示.lnk, second byte 0x5C
  EXPECT_EQ(NamesIn(folder.HostPath()), std::vector<std::u16string>{u"表示.lnk"});
}

TEST(ShellLink, SaveIntoAMissingFolderWritesNothing) {
  TempFolder folder;
  EXPECT_NO_THROW(SaveLink("C:\\a.exe", folder.AnsiPath() + "\\nosuch\\a.lnk"));
  EXPECT_TRUE(NamesIn(folder.HostPath()).empty()) << "neither the folder nor any file appears";
}

TEST(ShellLink, SaveReplacesAnExistingShortcut) {
  TempFolder folder;
  const std::string path = folder.AnsiPath() + "\\a.lnk";
  SaveLink("C:\\old.exe", path);
  ASSERT_EQ(TargetOf(testsupport::ReadFileBytes(path)), "C:\\old.exe");
  SaveLink("C:\\new.exe", path);
  EXPECT_EQ(TargetOf(testsupport::ReadFileBytes(path)), "C:\\new.exe");
  EXPECT_EQ(NamesIn(folder.HostPath()).size(), 1u);

  testsupport::WriteFileBytes(path, "not a shortcut");
  SaveLink("C:\\newer.exe", path);
  EXPECT_EQ(TargetOf(testsupport::ReadFileBytes(path)), "C:\\newer.exe");
}

TEST(ShellLink, AnObjectCanBeSavedTwice) {
  TempFolder folder;
  const auto link = platform::CreateShellLink();
  link->SetPath("C:\\a.exe");
  link->Save(platform::AnsiToUtf16(folder.AnsiPath() + "\\1.lnk"));
  link->SetArguments("-x");
  link->Save(platform::AnsiToUtf16(folder.AnsiPath() + "\\2.lnk"));
  const auto first = testsupport::ParseLinkFile(testsupport::ReadFileBytes(folder.AnsiPath() + "\\1.lnk"));
  const auto second = testsupport::ParseLinkFile(testsupport::ReadFileBytes(folder.AnsiPath() + "\\2.lnk"));
  EXPECT_FALSE(first.arguments && !first.arguments->value.empty()) << "a save of a copy: the first file stays";
  ASSERT_TRUE(second.arguments.has_value());
  EXPECT_EQ(testsupport::WithoutTrailingNul(second.arguments->value), u"-x");
}
