// Texts read as Shift-JIS whatever the system's code page, as a run answered
// "Yes" on a system of another code page reads them. The Windows tests run
// these once more in the C.UTF-8 locale, where the system's code page is 1252.
#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"
#include "tests/platform/Cp932Cases.h"
#include "tests/support/LinkFileReader.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr unsigned kShiftJis = platform::kShiftJis;

TEST(ShiftJisText, ReadByWindowsTable) {
  for (const auto& c : testsupport::Cp932Cases()) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(platform::TextToUtf16(kShiftJis, c.bytes), c.wide);
  }
  // A pair without a character, and a lone lead byte: one "・" each.
  EXPECT_EQ(platform::TextToUtf16(kShiftJis, "\x85\x40" "a"), u"\u30FBa");
  EXPECT_EQ(platform::TextToUtf16(kShiftJis, "a\x95"), u"a\u30FB");
  EXPECT_TRUE(platform::IsLeadByteIn(kShiftJis, 0x95));
  EXPECT_TRUE(platform::IsLeadByteIn(kShiftJis, 0x81));
  EXPECT_TRUE(platform::IsLeadByteIn(kShiftJis, 0xFC));
  EXPECT_FALSE(platform::IsLeadByteIn(kShiftJis, 0x5C));
  EXPECT_FALSE(platform::IsLeadByteIn(kShiftJis, 0xA1));  // half-width katakana stands alone
  EXPECT_FALSE(platform::IsLeadByteIn(kShiftJis, 'A'));
}

// A shell link object made for Shift-JIS stores the texts as the Japanese
// characters they are: on a system of another code page the shell's object
// is given them in UTF-16.
TEST(ShiftJisText, ShellLinkObjectStoresTheJapaneseTexts) {
  testsupport::TempFolder folder;
  const std::u16string path = folder.Path() + u"\\表.lnk";
  {
    const auto link = platform::CreateShellLink(kShiftJis);
    link->SetArguments("/\x8A\x4A\x82\xAD \x95\x5C.txt");           // /開く 表.txt
    link->SetPath("C:\\\x83\x63\x81\x5B\x83\x8B\\\x95\x5C.exe");     // C:\ツール\表.exe
    link->SetWorkingDirectory("C:\\\x8D\xEC\x8B\xC6\\\x83\x5C");     // C:\作業\ソ
    link->SetIconLocation("C:\\\x83\x41\x83\x43\x83\x52\x83\x93\\\x95\x5C.ico", 3);  // C:\アイコン\表.ico
    platform::SaveRun run;
    ASSERT_TRUE(link->Save(path, run));
  }
  const auto file = testsupport::ParseLinkFile(testsupport::ReadFileBytes(path));
  ASSERT_TRUE(file.arguments.has_value());
  EXPECT_EQ(testsupport::WithoutTrailingNul(file.arguments->value), u"/開く 表.txt");
  ASSERT_TRUE(file.workingDir.has_value());
  EXPECT_EQ(testsupport::WithoutTrailingNul(file.workingDir->value), u"C:\\作業\\ソ");
  ASSERT_TRUE(file.iconLocation.has_value());
  EXPECT_EQ(testsupport::WithoutTrailingNul(file.iconLocation->value), u"C:\\アイコン\\表.ico");
  EXPECT_EQ(file.iconIndex, 3);
}

}  // namespace
