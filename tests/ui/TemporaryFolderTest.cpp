// Telling whether the program lies in the user's temporary folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/CaseNames.h"
#include "ui/TemporaryFolder.h"

namespace {

// One row of the table: `inside` is the answer expected for `path` against `folder`, and `label`
// names the row in the test's output.
struct FolderCase {
  const char* label;
  const wchar_t* path;
  const wchar_t* folder;
  bool inside;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.label; }

class InFolder : public testing::TestWithParam<FolderCase> {};

// A comparison of leading characters alone would not do: "C:\Users\a\Temporary" starts with
// "C:\Users\a\Temp", yet is expected to be outside. The folder is given with and without its final
// separator, and both forms must work.
TEST_P(InFolder, ComparesWholeNamesWithoutRegardToCase) {
  EXPECT_EQ(ui::IsInFolder(GetParam().path, GetParam().folder), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InFolder,
    testing::Values(
        FolderCase{"the folder itself", L"C:\\Users\\a\\Temp", L"C:\\Users\\a\\Temp\\", true},
        FolderCase{"the folder with its separator", L"C:\\Users\\a\\Temp\\", L"C:\\Users\\a\\Temp\\", true},
        FolderCase{"a zip copy in it", L"C:\\Users\\a\\Temp\\Temp1_qav2lnk-1.00.zip", L"C:\\Users\\a\\Temp\\", true},
        FolderCase{"deeper", L"C:\\Users\\a\\Temp\\x\\y", L"C:\\Users\\a\\Temp", true},
        FolderCase{"other case", L"c:\\users\\A\\TEMP\\Temp1_x.zip", L"C:\\Users\\a\\Temp\\", true},
        FolderCase{"full width letters in other case", L"C:\\Ｔｅｍｐ\\x", L"C:\\ｔｅｍｐ", true},
        FolderCase{"a longer name beside it", L"C:\\Users\\a\\Temporary", L"C:\\Users\\a\\Temp\\", false},
        FolderCase{"its parent", L"C:\\Users\\a", L"C:\\Users\\a\\Temp\\", false},
        FolderCase{"another drive", L"D:\\Users\\a\\Temp", L"C:\\Users\\a\\Temp\\", false},
        FolderCase{"an empty folder name", L"C:\\Links", L"", false}),
    testsupport::LabelName());

// The path ends with a "\", so callers append a name directly. A failed call has length 0 and
// gives an empty string.
std::wstring TemporaryFolder() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  return std::wstring(path, length);
}

TEST(TemporaryFolder, HoldsAFolderMadeInItAlsoByItsShortName) {
  const std::wstring folder = TemporaryFolder() + L"Temp1_qav2lnk-1.00 long name.zip";
  // A folder left over from an interrupted run is accepted, so it does not fail the next one.
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(ui::IsInTemporaryFolder(folder));
  wchar_t shortName[MAX_PATH] = {};
  // A result of 0 means that no short form could be had, and that half of the check is skipped.
  if (GetShortPathNameW(folder.c_str(), shortName, MAX_PATH) != 0) {
    EXPECT_TRUE(ui::IsInTemporaryFolder(shortName)) << "short form";
  }
  // The checks above are EXPECTs, which go on after a failure, so this removal is still reached.
  RemoveDirectoryW(folder.c_str());
}

TEST(TemporaryFolder, DoesNotHoldTheFolderAboveIt) {
  std::wstring above = TemporaryFolder();
  above.pop_back();  // its trailing "\"
  // Cuts at the last separator and drops it too: "C:\Users\a\Temp" becomes "C:\Users\a".
  above.resize(above.find_last_of(L'\\'));
  EXPECT_FALSE(ui::IsInTemporaryFolder(above)) << std::string(above.begin(), above.end());
  EXPECT_FALSE(ui::IsInTemporaryFolder(L"Z:\\"));
}

}  // namespace
