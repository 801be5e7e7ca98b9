// The temporary files of saves: their names, and the removal of those that
// interrupted saves left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/TemporarySaves.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

struct NameCase {
  const char* label;
  std::string name;
  std::optional<std::uint32_t> writer;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class TemporarySaveNames : public testing::TestWithParam<NameCase> {};

TEST_P(TemporarySaveNames, TellTheirWriterOnlyForTheProgramsOwnNames) {
  EXPECT_EQ(platform::TemporarySaveWriter(GetParam().name), GetParam().writer) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemporarySaveNames,
    testing::Values(NameCase{"as made", platform::TemporarySaveName(1234, 7), 1234},
                    NameCase{"largest id", platform::TemporarySaveName(4294967295u, 4294967295u), 4294967295u},
                    NameCase{"spelt out", ".qav2lnk-88-0.tmp", 88},
                    NameCase{"id too large", ".qav2lnk-4294967296-0.tmp", std::nullopt},
                    NameCase{"leading zero", ".qav2lnk-088-0.tmp", std::nullopt},
                    NameCase{"no number", ".qav2lnk--0.tmp", std::nullopt},
                    NameCase{"no counter", ".qav2lnk-88.tmp", std::nullopt},
                    NameCase{"a letter in the id", ".qav2lnk-8x-0.tmp", std::nullopt},
                    NameCase{"other extension", ".qav2lnk-88-0.lnk", std::nullopt},
                    NameCase{"more after the extension", ".qav2lnk-88-0.tmp.lnk", std::nullopt},
                    NameCase{"upper case", ".QAV2LNK-88-0.TMP", std::nullopt},
                    NameCase{"no leading dot", "qav2lnk-88-0.tmp", std::nullopt},
                    NameCase{"a users file", "notes.tmp", std::nullopt},
                    NameCase{"a shortcut", "qav2lnk-88-0.tmp.lnk", std::nullopt}),
    testsupport::LabelName());

std::vector<std::string> NamesIn(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(folder.HostPath()))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void Touch(const TempFolder& folder, const std::string& name) {
  testsupport::WriteFileBytes(folder.Path() + u"\\" + std::u16string(name.begin(), name.end()), "half a shortcut");
}

TEST(LeftoverSaves, OnlyFilesOfEndedWritersAreRemoved) {
  TempFolder folder;
  testsupport::ChildProcess running;
  testsupport::ChildProcess ended;
  ended.End();
  const std::string leftover = platform::TemporarySaveName(ended.Id(), 3);
  const std::string inUse = platform::TemporarySaveName(running.Id(), 0);
  const std::string nearMiss = ".qav2lnk-" + std::to_string(ended.Id()) + "-3.tmp.bak";
  for (const std::string& name : {leftover, inUse, nearMiss, std::string("notes.tmp"), std::string("a.lnk")}) {
    Touch(folder, name);
  }
  // A folder of that name is no file a save made.
  const std::string folderLikeOne = platform::TemporarySaveName(ended.Id(), 4);
  ASSERT_TRUE(platform::CreateFolder(folder.Path() + u"\\" + std::u16string(folderLikeOne.begin(), folderLikeOne.end())));

  platform::RemoveLeftoverSaves(folder.Path());

  std::vector<std::string> expected{inUse, nearMiss, "notes.tmp", "a.lnk", folderLikeOne};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(folder), expected);
}

TEST(LeftoverSaves, AMissingFolderIsNoError) {
  TempFolder folder;
  platform::RemoveLeftoverSaves(folder.Path() + u"\\nosuch");
  EXPECT_TRUE(NamesIn(folder).empty());
}

}  // namespace
