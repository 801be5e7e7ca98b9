/*
 * Exercises file reading, folder creation, the current folder, the program's path and file name
 * comparison against the real system. Tests that need files write known bytes into a temporary
 * folder of their own and read them back through the platform call under check. Paths are UTF-16
 * with backslashes; the last test alone turns to the host's own spelling, to confirm where a file
 * landed. The comparison tests touch no files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "errors/Error.h"
#include "platform/Platform.h"
#include "text/Text.h"
#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

TEST(ReadOnlyFile, ReadsAtOffsetsAndStopsAtTheEnd) {
  TempFolder folder;
  const std::u16string path = folder.Path() + u"\\data.bin";
  testsupport::WriteFileBytes(path, "0123456789");
  auto file = platform::ReadOnlyFile::Open(path);
  EXPECT_EQ(file.Size(), 10);
  char buffer[8] = {};
  EXPECT_EQ(file.ReadAt(3, buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  // Bytes 8 and 9 are all that is left, so a request for eight returns 2. The buffer may still
  // hold "56" from the read before in its third and fourth places, so the check below takes
  // exactly two bytes.
  EXPECT_EQ(file.ReadAt(8, buffer, 8), 2u);
  EXPECT_EQ(std::string(buffer, 2), "89");
  // An offset equal to the size is the end of the file, not an error.
  EXPECT_EQ(file.ReadAt(10, buffer, 8), 0u);
}

TEST(ReadOnlyFile, MissingFileRaisesOpenError) {
  TempFolder folder;
  const std::u16string path = folder.Path() + u"\\nosuch.dat";
  try {
    platform::ReadOnlyFile::Open(path);
    // Reached only when Open returns; without it a silent success would pass the test.
    FAIL() << "opened a missing file";
  } catch (const errors::FileOpenError& error) {
    EXPECT_EQ(error.Argument(), path);
  }
}

TEST(ReadOnlyFile, OpensJapaneseNames) {
  TempFolder folder;
  // In Shift-JIS the second byte of both 表 and ソ is 0x5C, the backslash, so a path handled as
  // bytes would be split in the middle of a character here.
  const std::u16string dir = folder.Path() + u"\\表示";
  ASSERT_TRUE(platform::CreateFolder(dir));
  EXPECT_FALSE(platform::CreateFolder(dir)) << "a second creation reports the existing folder";
  const std::u16string path = dir + u"\\ソ.dat";
  testsupport::WriteFileBytes(path, "abc");
  EXPECT_EQ(platform::ReadOnlyFile::Open(path).Size(), 3);
}

TEST(Folders, CurrentFolderAndRelativeCreation) {
  TempFolder folder;
  ASSERT_TRUE(platform::SetCurrentFolder(folder.Path()));
  // The relative name resolves against the folder just made current; the absolute path used below
  // proves that the new folder is there.
  EXPECT_TRUE(platform::CreateFolder(u"group"));
  testsupport::WriteFileBytes(folder.Path() + u"\\group\\x", "1");
  EXPECT_EQ(testsupport::ReadFileBytes(folder.Path() + u"\\group\\x"), "1");
  EXPECT_FALSE(platform::SetCurrentFolder(folder.Path() + u"\\nosuch"));
}

TEST(ExecutablePath, NamesThisTestProgram) {
  const std::u16string path = platform::ExecutablePath();
  const std::string shown = text::Utf16ToUtf8(path);
  // Ties the test to the executable's name: building it under a name without "platform_tests"
  // makes this fail.
  EXPECT_NE(path.find(u"platform_tests"), std::u16string::npos) << shown;
  EXPECT_EQ(path.find(u'/'), std::u16string::npos) << "program paths use \\ separators: " << shown;
}

// File names as Windows tells them apart: case does not count, for the
// letters a Japanese Windows names files with; everything else does.
TEST(CompareFileNames, IgnoresCaseOnly) {
  struct Case {
    std::u16string a;
    std::u16string b;
    bool same;
  } cases[] = {
      {u"Editor.lnk", u"editor.LNK", true},
      {u"Editor.lnk", u"Editor.lnk", true},
      {u"Editor.lnk", u"Editor (2).lnk", false},
      {u"", u"", true},
      {u"a", u"", false},
      {u"ＡＢＣ", u"ａｂｃ", true},  // full-width Latin
      {u"ΑΒΓ", u"αβγ", true},        // Greek
      {u"АБВЁ", u"абвё", true},      // Cyrillic
      {u"É", u"é", true},
      {u"表示", u"表示", true},
      {u"表示", u"表 示", false},
      {u"ア", u"ｱ", false},  // full-width and half-width kana are two names
      {u"a", u"b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::Utf16ToUtf8(c.a) + " / " + text::Utf16ToUtf8(c.b));
    // Equality is asked in both directions, since a comparison could fold the case of one side
    // only.
    EXPECT_EQ(platform::CompareFileNames(c.a, c.b) == 0, c.same);
    EXPECT_EQ(platform::CompareFileNames(c.b, c.a) == 0, c.same);
    if (!c.same) {
      // Equality is ruled out above, so a negative answer one way must go with a positive one the
      // other way.
      EXPECT_EQ(platform::CompareFileNames(c.a, c.b) < 0, platform::CompareFileNames(c.b, c.a) > 0)
          << "an order: one name comes first";
    }
  }
}

// A name set orders its names by this comparison: it must be one order also
// for names the system's comparison is not handed as it expects (an empty
// view without characters).
TEST(CompareFileNames, OrdersEveryPairTheSameWayInBothDirections) {
  // The first view has a null data pointer, the second a valid pointer and length zero. "a" and
  // "A" add a pair that is equal without being identical.
  const std::u16string_view names[] = {std::u16string_view(), u"", u"a", u"A", u"b", u"表示"};
  for (const std::u16string_view a : names) {
    for (const std::u16string_view b : names) {
      SCOPED_TRACE(text::Utf16ToUtf8(std::u16string(a)) + " / " + text::Utf16ToUtf8(std::u16string(b)));
      const int forth = platform::CompareFileNames(a, b);
      const int back = platform::CompareFileNames(b, a);
      EXPECT_EQ(forth < 0, back > 0);
      EXPECT_EQ(forth == 0, back == 0);
    }
  }
  // The loop would also pass if the null view sorted after "a", so these two lines pin its place:
  // equal to the empty name and before any letter tried here.
  EXPECT_EQ(platform::CompareFileNames(std::u16string_view(), u""), 0);
  EXPECT_LT(platform::CompareFileNames(std::u16string_view(), u"a"), 0);
}

// Paths beyond the ANSI code page are the program's own paths too.
TEST(Folders, NamesBeyondTheAnsiCodePage) {
  TempFolder folder;
  // Code page 932 has neither é nor Hangul, and the emoji takes two UTF-16 units, so a detour
  // through ANSI text would lose the name.
  const std::u16string dir = folder.Path() + u"\\café 한글 x😀y";
  ASSERT_TRUE(platform::CreateFolder(dir));
  ASSERT_TRUE(platform::SetCurrentFolder(dir));
  testsupport::WriteFileBytes(dir + u"\\list.dat", "abcd");
  EXPECT_EQ(platform::ReadOnlyFile::Open(dir + u"\\list.dat").Size(), 4);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(text::Utf8ToUtf16(folder.HostPath() + "/café 한글 x😀y/list.dat"))));
}
