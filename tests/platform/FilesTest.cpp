#include <gtest/gtest.h>

#include <string>

#include "platform/Error.h"
#include "platform/Platform.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

TEST(ReadOnlyFile, ReadsAtOffsetsAndStopsAtTheEnd) {
  TempFolder folder;
  const std::string path = folder.AnsiPath() + "\\data.bin";
  testsupport::WriteFileBytes(path, "0123456789");
  auto file = platform::ReadOnlyFile::Open(path);
  EXPECT_EQ(file.Size(), 10);
  char buffer[8] = {};
  EXPECT_EQ(file.ReadAt(3, buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  EXPECT_EQ(file.ReadAt(8, buffer, 8), 2u);
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_EQ(file.ReadAt(10, buffer, 8), 0u);
}

TEST(ReadOnlyFile, MissingFileRaisesOpenError) {
  TempFolder folder;
  const std::string path = folder.AnsiPath() + "\\nosuch.dat";
  try {
    platform::ReadOnlyFile::Open(path);
    FAIL() << "opened a missing file";
  } catch (const platform::FileOpenError& error) {
    EXPECT_EQ(error.AnsiArgument(), path);
  }
}

TEST(ReadOnlyFile, OpensJapaneseNames) {
  TempFolder folder;
  const std::string dir = folder.AnsiPath() + "\\\x95\x5C\x8E\xA6";  // 表示
  ASSERT_TRUE(platform::CreateFolder(dir));
  EXPECT_FALSE(platform::CreateFolder(dir)) << "a second creation reports the existing folder";
  const std::string path = dir + "\\\x83\x5C.dat";  // ソ.dat
  testsupport::WriteFileBytes(path, "abc");
  EXPECT_EQ(platform::ReadOnlyFile::Open(path).Size(), 3);
}

TEST(Folders, CurrentFolderAndRelativeCreation) {
  TempFolder folder;
  ASSERT_TRUE(platform::SetCurrentFolder(folder.AnsiPath()));
  EXPECT_TRUE(platform::CreateFolder("group"));
  testsupport::WriteFileBytes(folder.AnsiPath() + "\\group\\x", "1");
  EXPECT_EQ(testsupport::ReadFileBytes(folder.AnsiPath() + "\\group\\x"), "1");
  EXPECT_FALSE(platform::SetCurrentFolder(folder.AnsiPath() + "\\nosuch"));
}

TEST(ExecutablePath, NamesThisTestProgram) {
  const std::string path = platform::ExecutablePath();
  EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
  EXPECT_EQ(path.find('/'), std::string::npos) << "program paths use \\ separators: " << path;
}
