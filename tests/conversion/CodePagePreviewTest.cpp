// Whether a list reads the same as Shift-JIS and by the system's code page,
// on every build: where the two are one code page, or a list holds only
// ASCII, nothing differs and the user is asked nothing. (The posix build has
// only CP932; the Windows tests compare other code pages too.)

#include <gtest/gtest.h>

#include <string>

#include "conversion/CodePagePreview.h"
#include "listbuilder/ListFileBuilder.h"
#include "platform/Platform.h"
#include "tests/conversion/ConversionRuns.h"
#include "tests/support/ListItems.h"

namespace {

using conversiontest::kDentaku;
using conversiontest::kTool;
using conversiontest::PreviewOfList;
using listbuilder::ListFileBuilder;
using listbuilder::ListRecord;
using testsupport::Group;
using testsupport::ShortcutItem;

TEST(CodePagePreview, AJapaneseListReadsTheSameWhereTheSystemIsShiftJis) {
  ListRecord item = ShortcutItem(kDentaku, "C:\\" + kTool + "\\" + kDentaku + ".exe");
  item.texts[2] = "/" + kDentaku;
  const std::string list = ListFileBuilder().Chunk(Group("x", {item})).Chunk(Group(kTool, {item})).Bytes();
  const TCodePagePreview preview = PreviewOfList(list, platform::kShiftJis);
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
    const TCodePagePreview preview = PreviewOfList(list, codePage);
    EXPECT_FALSE(preview.Differs);
    EXPECT_TRUE(preview.Names.empty());
  }
}

}  // namespace
