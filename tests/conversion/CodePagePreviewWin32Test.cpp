// What a list shows when asked how to read it: its names made both ways, as
// Shift-JIS and by another code page, through the run's own name rules.
// Windows converts any code page whatever its own, so these run on a Japanese
// system handed another code page's number, and once more on code page 1252.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/CodePagePreview.h"
#include "conversion/ConvertList.h"
#include "listbuilder/ListFileBuilder.h"
#include "listfile/ListReader.h"
#include "platform/Platform.h"
#include "tests/conversion/ConversionRuns.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ListItems.h"
#include "tests/support/RecordingShellLink.h"
#include "tests/support/TempFolder.h"
#include "text/Text.h"

namespace {

using conversiontest::kDentaku;
using conversiontest::kTool;
using listbuilder::ListFileBuilder;
using listbuilder::ListRecord;
using testsupport::Group;
using testsupport::ShortcutItem;

const std::string kHiraku = "\x8A\x4A\x82\xAD";        // 開く
// The same bytes by code page 1252 (Windows gives 0x81, which 1252 lacks, as U+0081).
const std::u16string kToolIn1252 = u"\u0192c\u0081[\u0192\u2039";
const std::u16string kDentakuIn1252 = u"\u201Cd\u2018\u00EC";
const std::u16string kHirakuIn1252 = u"\u0160J\u201A\u00AD";

// A chunk with K = -100: the damage the reader meets in a chunk's header,
// before its group is yielded. Its name would be 電卓.
std::string DamagedChunk() {
  return ListFileBuilder().Raw("PGDT").Word(-100).Word(0).Word(5).Raw(kDentaku).Raw(std::string(1, '\0')).Word(0).Bytes();
}

ListFileBuilder FirstGroup() { return ListFileBuilder().Chunk(Group("x", {ShortcutItem("Plain", "C:\\a.exe")})); }

struct PreviewCase {
  const char* label;
  std::string list;
  unsigned systemCodePage;
  bool differs;
  std::vector<TReadBothWays> names;  // an empty AsSystem: only that it differs
};

void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.label; }

std::vector<PreviewCase> Cases() {
  ListRecord byTarget = ShortcutItem("Calc", "C:\\" + kTool + "\\calc.exe");
  ListRecord byArguments = ShortcutItem("Calc", "C:\\calc.exe");
  byArguments.texts[2] = "/" + kHiraku;
  ListRecord byName = ShortcutItem(kDentaku, "C:\\calc.exe", "Calc");  // the description names it
  return {
      {"a group and a shortcut name",
       FirstGroup().Chunk(Group(kTool, {ShortcutItem(kDentaku, "C:\\calc.exe")})).Bytes(),
       1252,
       true,
       {{u"ツール\\電卓.lnk", kToolIn1252 + u"\\" + kDentakuIn1252 + u".lnk"}}},
      {"three of four names numbered as the run numbers them",
       FirstGroup()
           .Chunk(Group("T", {ShortcutItem(kDentaku, "C:\\a.exe"), ShortcutItem(kDentaku, "C:\\b.exe"),
                              ShortcutItem(kDentaku, "C:\\c.exe"), ShortcutItem(kDentaku, "C:\\d.exe")}))
           .Bytes(),
       1252,
       true,
       {{u"T\\電卓.lnk", u"T\\" + kDentakuIn1252 + u".lnk"},
        {u"T\\電卓 (2).lnk", u"T\\" + kDentakuIn1252 + u" (2).lnk"},
        {u"T\\電卓 (3).lnk", u"T\\" + kDentakuIn1252 + u" (3).lnk"}}},
      {"only a target", FirstGroup().Chunk(Group("Tools", {byTarget})).Bytes(), 1252, true,
       {{u"C:\\ツール\\calc.exe", u"C:\\" + kToolIn1252 + u"\\calc.exe"}}},
      {"only the arguments", FirstGroup().Chunk(Group("Tools", {byArguments})).Bytes(), 1252, true,
       {{u"/開く", u"/" + kHirakuIn1252}}},
      {"a name the shortcut's name does not come from", FirstGroup().Chunk(Group("Tools", {byName})).Bytes(),
       1252, true, {{u"電卓", kDentakuIn1252}}},
      {"a group without items", FirstGroup().Chunk(Group(kTool)).Bytes(), 1252, true, {{u"ツール", kToolIn1252}}},
      {"a name before the target of an earlier item",
       FirstGroup().Chunk(Group("Tools", {byTarget, ShortcutItem(kDentaku, "C:\\b.exe")})).Bytes(), 1252, true,
       {{u"Tools\\電卓.lnk", u"Tools\\" + kDentakuIn1252 + u".lnk"}}},
      {"a name before the damage",
       FirstGroup().Chunk(Group("T", {ShortcutItem(kDentaku, "C:\\a.exe")})).Bytes() + DamagedChunk(), 1252, true,
       {{u"T\\電卓.lnk", u"T\\" + kDentakuIn1252 + u".lnk"}}},
      {"Japanese only in the damage", FirstGroup().Bytes() + DamagedChunk(), 1252, false, {}},
      {"a name by UTF-8", FirstGroup().Chunk(Group(kTool, {ShortcutItem(kDentaku, "C:\\calc.exe")})).Bytes(), 65001,
       true, {{u"ツール\\電卓.lnk", u""}}},
      {"a name on Shift-JIS itself",
       FirstGroup().Chunk(Group(kTool, {ShortcutItem(kDentaku, "C:\\calc.exe")})).Bytes(), platform::kShiftJis,
       false, {}},
  };
}

class CodePagePreviewCases : public testing::TestWithParam<PreviewCase> {};

TEST_P(CodePagePreviewCases, ShowsWhatDiffersAsTheRunWouldWriteIt) {
  const PreviewCase& c = GetParam();
  const TCodePagePreview preview = conversiontest::PreviewOfList(c.list, c.systemCodePage);
  EXPECT_EQ(preview.Differs, c.differs);
  ASSERT_EQ(preview.Names.size(), c.names.size());
  for (std::size_t i = 0; i < c.names.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text::Utf16ToUtf8(preview.Names[i].AsShiftJis), text::Utf16ToUtf8(c.names[i].AsShiftJis));
    if (c.names[i].AsSystem.empty()) {
      EXPECT_NE(preview.Names[i].AsSystem, preview.Names[i].AsShiftJis);
    } else {
      EXPECT_EQ(text::Utf16ToUtf8(preview.Names[i].AsSystem), text::Utf16ToUtf8(c.names[i].AsSystem));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ShiftJisPreview, CodePagePreviewCases, testing::ValuesIn(Cases()), testsupport::LabelName());

// What the question shows is what each answer's run writes: the preview's
// names are the paths the run saves to, by either code page.
TEST(ShiftJisPreviewAndRun, TheNamesShownAreTheNamesEachAnswerWrites) {
  const conversiontest::RunFolders folders;
  testsupport::WriteFileBytes(
      folders.list,
      ListFileBuilder()
          .Chunk(Group("x", {ShortcutItem(kDentaku, "C:\\a.exe")}))
          .Chunk(Group(kTool, {ShortcutItem(kDentaku, "C:\\a.exe"), ShortcutItem(kDentaku, "C:\\b.exe")}))
          .Bytes());
  const TListFile list = LoadListFile(folders.list);
  const TCodePagePreview preview = PreviewCodePages(list, TNamePreference::NameFirst, 1252);
  ASSERT_EQ(preview.Names.size(), 3u);
  for (const unsigned codePage : {platform::kShiftJis, 1252u}) {
    SCOPED_TRACE(codePage);
    testsupport::ShellLinkRecording log;
    ConvertList(list, TNamePreference::NameFirst,
                TConversionEnvironment{folders.root, testsupport::RecordingShellLinks(log), codePage});
    ASSERT_EQ(log.saved.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const std::u16string& shown =
          codePage == platform::kShiftJis ? preview.Names[i].AsShiftJis : preview.Names[i].AsSystem;
      EXPECT_EQ(text::Utf16ToUtf8(log.saved[i].savedTo), text::Utf16ToUtf8(folders.root + u"\\" + shown));
    }
  }
}

}  // namespace
