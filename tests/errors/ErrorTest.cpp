// The program's errors and how the error box words them.
#include <gtest/gtest.h>

#include <string>

#include "errors/Error.h"
#include "errors/Messages.h"
#include "tests/support/CaseNames.h"
#include "text/Text.h"

namespace {

// Pins the exact Japanese wording and the text rules behind it. Errors about a file put its path
// into a fixed sentence, keep the path readable on its own, and give the same message as UTF-8
// through what(). SystemMessage cuts the tail off a system's text, and ComErrorMessage falls back
// to the error code when nothing is left. WithFullStop closes a message for the box, and
// FirstOfTwo does the same before a second message follows. The tests share no state, so their
// order does not matter.
TEST(Error, FileOpenErrorNamesThePath) {
  // Paths are UTF-16: also characters the ANSI code page lacks come through.
  const errors::FileOpenError error(u"C:\\表\\café\\한글😀.dat");
  EXPECT_EQ(error.Message(), u"ファイル C:\\表\\café\\한글😀.dat は開けません");
  // The narrow literal is compared byte by byte with the UTF-8 of what(), so this file has to be
  // compiled with UTF-8 as its execution character set.
  EXPECT_STREQ(error.what(), "ファイル C:\\表\\café\\한글😀.dat は開けません");
  EXPECT_EQ(error.Argument(), u"C:\\表\\café\\한글😀.dat");
}

TEST(Error, SizeReadAndFormatErrorsNameThePath) {
  const std::u16string path = u"C:\\表\\한글😀.dat";
  EXPECT_EQ(errors::FileSizeError(path).Message(), u"ファイル C:\\表\\한글😀.dat のサイズを取得できません");
  EXPECT_EQ(errors::FileReadError(path).Message(), u"ファイル C:\\表\\한글😀.dat を読み込めません");
  EXPECT_EQ(errors::ListFormatError(path).Message(), u"ファイル C:\\表\\한글😀.dat の形式が正しくありません");
  EXPECT_EQ(errors::FileReadError(path).Argument(), path);
}

TEST(Error, FixedMessages) {
  EXPECT_EQ(errors::OutOfMemoryError().Message(), u"メモリが足りません");
  EXPECT_EQ(errors::InterfaceNotSupportedError().Message(), u"Interface はサポートされていません");
  // The value is too large for Windows' 32-bit signed long, hence the cast; Code() must give back
  // the same negative number.
  const errors::ComError com(static_cast<long>(0x80040154), u"クラスが登録されていません");
  EXPECT_EQ(com.Code(), static_cast<long>(0x80040154));
  EXPECT_EQ(com.Message(), u"クラスが登録されていません");
}

TEST(Error, ArgumentIsNotAFormat) {
  // A "%s" inside the path is text, not a second placeholder.
  const errors::FileOpenError error(u"a%sb");
  EXPECT_EQ(error.Message(), u"ファイル a%sb は開けません");
  // Nor is one in a message that comes whole, such as a system's text.
  EXPECT_EQ(errors::ComError(1, u"100%s sure").Message(), u"100%s sure");
}

TEST(Error, UnsavedShortcutsGiveTheirCountAndTheFirstPath) {
  const errors::UnsavedShortcutsError error(12, u"C:\\out\\表\\x😀.lnk");
  EXPECT_EQ(error.Count(), 12);
  EXPECT_EQ(error.Message(), u"ショートカット 12 個を保存できませんでした (最初: C:\\out\\表\\x😀.lnk)");
  EXPECT_EQ(error.Argument(), u"C:\\out\\表\\x😀.lnk");
}

TEST(Error, AnEndedRunAndItsUnsavedShortcutsShareOneMessage) {
  // The error that ended the run comes first. Its last character, ん, lies above the dot, so it
  // gets ".\n" before the count's sentence, just as FirstOfTwo would end it.
  const errors::UnsavedShortcutsError error(errors::FileOpenError(u"C:\\qav.dat"), 1, u"C:\\a.lnk");
  EXPECT_EQ(error.Count(), 1);
  EXPECT_EQ(error.Message(),
            u"ファイル C:\\qav.dat は開けません.\nショートカット 1 個を保存できませんでした (最初: C:\\a.lnk)");
  EXPECT_EQ(text::Utf8ToUtf16(error.what()), error.Message());
}

// A text in and what a rule gives for it.
struct TextCase {
  // PrintTo prints this in place of the texts. GoogleTest finds that function through the
  // namespace of TextCase, so the two must stay together.
  const char* label;
  std::u16string given;
  std::u16string shown;
};

// Shown in test lists by its label, not as UTF-16.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.label; }

class FullStop : public testing::TestWithParam<TextCase> {};

// The rule compares character values and knows nothing of punctuation: "?" (0x3F), "/" (0x2F) and
// "。" (0x3002) lie above "." (0x2E) and get a stop, while "!" (0x21), ")" (0x29), a space (0x20)
// and the dot itself do not. Empty text has no last character and stays empty, yet FirstOfTwo
// still adds its line break.
TEST_P(FullStop, FollowsALastCharacterAboveTheDot) {
  EXPECT_EQ(errors::WithFullStop(GetParam().given), GetParam().shown);
  // The first of two messages in one box ends as it would alone, then a line break.
  EXPECT_EQ(errors::FirstOfTwo(GetParam().given), GetParam().shown + u"\n");
}

INSTANTIATE_TEST_SUITE_P(Messages, FullStop,
                         testing::Values(TextCase{"empty", u"", u""}, TextCase{"dot", u"ends here.", u"ends here."},
                                         TextCase{"question mark", u"question?", u"question?."},
                                         TextCase{"exclamation mark", u"bang!", u"bang!"},
                                         TextCase{"parenthesis", u"paren)", u"paren)"},
                                         TextCase{"slash", u"slash/", u"slash/."},
                                         TextCase{"Japanese", u"ファイル x は開けません", u"ファイル x は開けません."},
                                         TextCase{"ideographic full stop", u"終わり。", u"終わり。."},
                                         TextCase{"space", u"trailing ", u"trailing "}),
                         testsupport::LabelName());

class SystemTexts : public testing::TestWithParam<TextCase> {};

// Blanks, line breaks and the three kinds of full stop are cut in whatever order they come, until
// another character stands last: "終わり。 ．.\r\n" loses six characters. One fixed pass for each kind
// would leave some behind.
TEST_P(SystemTexts, LoseTheirTrailingBlanksLineBreaksAndFullStops) {
  EXPECT_EQ(errors::SystemMessage(GetParam().given), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Messages, SystemTexts,
                         testing::Values(TextCase{"full stop and line break", u"Class not registered.\r\n", u"Class not registered"},
                                         TextCase{"full stop blank line break", u"Class not registered. \r\n", u"Class not registered"},
                                         TextCase{"line break only", u"Unspecified error\r\n", u"Unspecified error"},
                                         TextCase{"inner stops stay", u"e.g. inner stops stay...", u"e.g. inner stops stay"},
                                         TextCase{"ideographic full stop", u"クラスが登録されていません。\r\n", u"クラスが登録されていません"},
                                         TextCase{"full-width full stop", u"アクセスが拒否されました．\r\n", u"アクセスが拒否されました"},
                                         TextCase{"mixed stops and blanks", u"終わり。 ．.\r\n", u"終わり"},
                                         TextCase{"inner Japanese stops stay", u"一文目。二文目。", u"一文目。二文目"},
                                         TextCase{"leading blanks stay", u"  leading blanks stay\t", u"  leading blanks stay"},
                                         TextCase{"nothing but stops", u"...\r\n", u""},
                                         TextCase{"empty", u"", u""}),
                         testsupport::LabelName());

TEST(Messages, AJapaneseSystemTextEndsWithTheBoxsOneFullStop) {
  // The system's "。" has to go before WithFullStop runs: it lies above the dot itself, so the box
  // would otherwise end in "。.".
  const std::u16string com = errors::ComErrorMessage(static_cast<long>(0x80040154u), u"クラスが登録されていません。\r\n");
  EXPECT_EQ(errors::WithFullStop(com), u"クラスが登録されていません.");
  // Inside the window error's parentheses the system's stop is gone too; ")" takes none.
  EXPECT_EQ(errors::WithFullStop(errors::WindowCreationError(u"アクセスが拒否されました。\r\n").Message()),
            u"ウィンドウを作れません (アクセスが拒否されました)");
  // A system text of nothing but full stops is no text: the code is shown.
  EXPECT_EQ(errors::ComErrorMessage(static_cast<long>(0x8004DEADu), u"。\r\n"), u"OLE エラー 8004DEAD");
}

// The code is written as eight uppercase hexadecimal digits, padded with zeros, so 0x1F gives
// 0000001F and a negative long shows its bit pattern without a sign.
TEST(Messages, AComErrorWithoutASystemTextShowsItsCodeInHexadecimal) {
  EXPECT_EQ(errors::ComErrorMessage(static_cast<long>(0x80040154u), u""), u"OLE エラー 80040154");
  // This text is not empty until its tail is cut, so the test for a missing text must come after
  // the cut.
  EXPECT_EQ(errors::ComErrorMessage(static_cast<long>(0x8004DEADu), u".\r\n"), u"OLE エラー 8004DEAD");
  EXPECT_EQ(errors::ComErrorMessage(0x1F, u""), u"OLE エラー 0000001F");
  EXPECT_EQ(errors::ComErrorMessage(static_cast<long>(0x80040154u), u"Class not registered.\r\n"),
            u"Class not registered");
}

}  // namespace
