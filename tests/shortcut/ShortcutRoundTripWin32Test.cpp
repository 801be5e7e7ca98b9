// Under Wine: every case written once through the shell's own link object (the
// product's path, MakeShortcut with the platform's object) and once through the
// program's serialiser, and both read back through the shell's object. Where
// the two files differ on purpose, the case says so and why.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/shortcut/RoundTripCases.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LinkFileReader.h"
#include "tests/support/LinkReadBack.h"
#include "tests/support/TempFolder.h"

using shortcuttest::RoundTripCase;
using testsupport::LinkFile;

namespace {

// The tests' main has entered a single-threaded apartment on this thread, as
// the program's main does, so shell link objects can be created here.

using shortcuttest::WineWrites;

struct Entry {
  int type;
  std::string name;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> FileEntries(const LinkFile& file) {
  std::vector<Entry> entries;
  if (!file.idList) return entries;
  for (const auto& item : *file.idList) {
    if ((item.type & 0x70) == 0x30) entries.push_back({item.type, item.primaryName});
  }
  return entries;
}

class ShellObjectAndSerialiser : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ShellObjectAndSerialiser, Agree) {
  const RoundTripCase& c = GetParam();
  SCOPED_TRACE(c.wine.writes == WineWrites::AsWindows ? "Wine writes it as Windows does" : c.wine.why);
  testsupport::TempFolder folder;
  const std::u16string stem = folder.Path() + u"\\case";
  shortcuttest::WriteCase(shortcuttest::CreateSerializingLink, c, folder.Path(), "case-ours.lnk");
  shortcuttest::WriteCase(platform::CreateShellLink, c, folder.Path(), "case-wine.lnk");
  const auto ours = testsupport::ReadLinkProperties(stem + u"-ours.lnk");
  const auto wine = testsupport::ReadLinkProperties(stem + u"-wine.lnk");
  ASSERT_TRUE(ours.has_value());
  ASSERT_TRUE(wine.has_value());

  // The getters: the same values from both files, and the expected ones.
  EXPECT_EQ(ours->Path, c.path);
  EXPECT_EQ(wine->Path, c.wine.path.empty() ? c.path : c.wine.path);
  for (const auto* p : {&*ours, &*wine}) {
    EXPECT_EQ(p->Arguments, c.arguments);
    EXPECT_EQ(p->WorkingDirectory, c.workDir);
    EXPECT_EQ(p->IconFile, c.hasIcon ? c.iconFile : "");
    EXPECT_EQ(p->IconIndex, c.hasIcon ? c.iconIndex : 0);
    // From the bytes: Wine's loader always reports 1.
    EXPECT_EQ(p->ShowCommand, c.showCommand);
  }

  // The files themselves.
  const LinkFile ourFile = testsupport::ParseLinkFile(testsupport::ReadFileBytes(stem + u"-ours.lnk"));
  const LinkFile wineFile = testsupport::ParseLinkFile(testsupport::ReadFileBytes(stem + u"-wine.lnk"));
  // Wine flags every text it was handed, also an empty one (stored as a lone
  // NUL); the serialiser leaves empty texts out, as Windows does.
  EXPECT_EQ(wineFile.flags & 0x70u, 0x30u | (c.hasIcon ? 0x40u : 0u));
  EXPECT_EQ(ourFile.iconIndex, wineFile.iconIndex);
  switch (c.wine.writes) {
    case WineWrites::EmptyTargetItems:
      EXPECT_EQ(ourFile.flags & 0x03u, 0u);
      EXPECT_EQ(wineFile.flags & 0x03u, 0x03u);
      EXPECT_EQ(FileEntries(wineFile), (std::vector<Entry>{{0x32, ""}}));
      return;
    case WineWrites::FoundTarget:
      // Wine: an ID list built from the raw name and LinkInfo from the found
      // file; the serialiser: LinkInfo with the name as given, no ID list.
      EXPECT_EQ(ourFile.flags & 0x03u, 0x02u);
      EXPECT_EQ(FileEntries(wineFile), (std::vector<Entry>{{0x32, c.target}}));
      ASSERT_TRUE(ourFile.linkInfo && wineFile.linkInfo);
      EXPECT_EQ(ourFile.linkInfo->localBasePath, c.target);
      EXPECT_EQ(wineFile.linkInfo->localBasePath, c.wine.path);
      return;
    case WineWrites::AsWindows:
    case WineWrites::FolderAsFile:
      break;
  }
  EXPECT_EQ(ourFile.flags & ~0x70u, wineFile.flags & ~0x70u);
  ASSERT_EQ(ourFile.linkInfo.has_value(), wineFile.linkInfo.has_value());
  if (ourFile.linkInfo) {
    EXPECT_EQ(ourFile.linkInfo->localBasePath, wineFile.linkInfo->localBasePath);
    EXPECT_EQ(ourFile.linkInfo->driveType, c.target.starts_with("\\\\") ? 1u : 3u);
    // Wine takes the drive type from the drive, which in its prefix is fixed too.
    EXPECT_EQ(ourFile.linkInfo->driveType, wineFile.linkInfo->driveType);
  }
  std::vector<Entry> expected = FileEntries(wineFile);
  if (c.wine.writes == WineWrites::FolderAsFile) {
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.back().type, 0x32);
    expected.back().type = 0x31;
  }
  EXPECT_EQ(FileEntries(ourFile), expected);
  if (ourFile.idList && wineFile.idList) {
    // Root and volume: Windows' sort byte 0x50 and volume type 0x2F against
    // Wine's 0x00 and 0x23; the same drive.
    ASSERT_GE(wineFile.idList->size(), 2u);
    EXPECT_EQ((*ourFile.idList)[1].primaryName, (*wineFile.idList)[1].primaryName);
  }
}

INSTANTIATE_TEST_SUITE_P(ShortcutRoundTripWin32, ShellObjectAndSerialiser,
                         testing::ValuesIn(shortcuttest::RoundTripCases()), testsupport::LabelName());

}  // namespace
