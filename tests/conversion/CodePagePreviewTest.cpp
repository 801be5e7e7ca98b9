// Whether a list reads the same as Shift-JIS and by the system's code page,
// on every build: where the two are one code page, or a list holds only
// ASCII, nothing differs and the user is asked nothing. (The posix build has
// only CP932; the Windows tests compare other code pages too.)

#include <gtest/gtest.h>

#include <string>

#include "conversion/CodePagePreview.h"
#include "conversion/ConvertList.h"
#include "listbuilder/ListFileBuilder.h"
#include "listfile/ListReader.h"
#include "platform/Platform.h"
#include "tests/support/ListItems.h"
#include "tests/support/RecordingShellLink.h"
#include "tests/support/TempFolder.h"

namespace {

using listbuilder::ListFileBuilder;
using listbuilder::ListRecord;
using testsupport::Group;
using testsupport::ShortcutItem;

const std::string kTool = "\x83\x63\x81\x5B\x83\x8B";  // ツール
const std::string kDentaku = "\x93\x64\x91\xEC";       // 電卓

TCodePagePreview PreviewOf(const std::string& bytes, unsigned systemCodePage) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\qav.dat";
  testsupport::WriteFileBytes(path, bytes);
  return PreviewCodePages(LoadListFile(path), TNamePreference::DescriptionFirst, systemCodePage);
}

TEST(CodePagePreview, AJapaneseListReadsTheSameWhereTheSystemIsShiftJis) {
  ListRecord item = ShortcutItem(kDentaku, "C:\\" + kTool + "\\" + kDentaku + ".exe");
  item.texts[2] = "/" + kDentaku;
  const std::string list = ListFileBuilder().Chunk(Group("x", {item})).Chunk(Group(kTool, {item})).Bytes();
  const TCodePagePreview preview = PreviewOf(list, platform::kShiftJis);
  EXPECT_FALSE(preview.Differs);
  EXPECT_TRUE(preview.Names.empty());
}

TEST(CodePagePreview, AListOfAsciiTextsReadsTheSameByEveryCodePage) {
  ListRecord item = ShortcutItem("Calc", "C:\\Windows\\calc.exe", "Calculator");
  item.texts[2] = "-x \"a b\"";
  item.texts[3] = "C:\\Work";
  item.texts[4] = "C:\\Windows\\calc.exe";
  const std::string list =
      ListFileBuilder().Chunk(Group("x", {item})).Chunk(Group("Tools", {item, item})).Chunk(Group("Empty")).Bytes();
  for (const unsigned codePage : {platform::kShiftJis, 1252u, 936u, 949u, 65001u}) {
    SCOPED_TRACE(codePage);
    const TCodePagePreview preview = PreviewOf(list, codePage);
    EXPECT_FALSE(preview.Differs);
    EXPECT_TRUE(preview.Names.empty());
  }
}

// The run over a list read already is the run over its path: the same
// shortcuts, with the same texts, saved to the same places.
TEST(ConvertListOfAReadList, WritesWhatTheRunOverItsPathWrites) {
  testsupport::TempFolder sandbox;
  const std::u16string root = sandbox.Path() + u"\\out";
  const std::u16string path = sandbox.Path() + u"\\qav.dat";
  platform::CreateFolder(root);
  ListRecord item = ShortcutItem(kDentaku, "C:\\" + kTool + "\\" + kDentaku + ".exe");
  item.texts[2] = "/" + kDentaku;
  testsupport::WriteFileBytes(
      path, ListFileBuilder().Chunk(Group("x", {item})).Chunk(Group(kTool, {item, item})).Bytes());
  auto run = [&](bool readFirst) {
    testsupport::ShellLinkRecording log;
    TConversionEnvironment environment{root, testsupport::RecordingShellLinks(log), platform::kShiftJis};
    if (readFirst) {
      ConvertList(LoadListFile(path), TNamePreference::NameFirst, environment);
    } else {
      ConvertList(path, TNamePreference::NameFirst, environment);
    }
    std::vector<std::string> saved;
    for (const auto& shortcut : log.saved) {
      saved.push_back(text::Utf16ToUtf8(shortcut.savedTo) + "|" + shortcut.path + "|" + shortcut.arguments);
    }
    return saved;
  };
  const std::vector<std::string> overItsPath = run(false);
  EXPECT_EQ(overItsPath.size(), 3u);
  EXPECT_EQ(run(true), overItsPath);
}

}  // namespace
