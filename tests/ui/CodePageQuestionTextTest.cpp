// What the code-page question says, without a window: its answers and their
// ids, the list it names, the code page's number and the names both ways;
// the message box in its place names the same answers by their place.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/CodePageQuestion.h"
#include "ui/ErrorText.h"

namespace {

bool Shows(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

TCodePagePreview OneName() {
  TCodePagePreview preview;
  preview.Differs = true;
  preview.Names = {{u"ツール\\電卓.lnk", u"\u0192c\u0081[\u0192\u2039\\\u201Cd\u2018\u00EC.lnk"}};
  return preview;
}

TEST(CodePageQuestionText, AnswersInTheProgramsOwnWordsShiftJisFirst) {
  const toolkit::TTaskQuestion question = ui::CodePageQuestion(L"D:\\lists\\qav.dat", 1252, OneName());
  ASSERT_EQ(question.Buttons.size(), 3u);
  EXPECT_EQ(question.Buttons[0].Id, IDYES);
  EXPECT_EQ(question.Buttons[0].Text, L"日本語 (シフト JIS) として読む");
  EXPECT_EQ(question.Buttons[1].Id, IDNO);
  EXPECT_EQ(question.Buttons[1].Text, L"この Windows のコード ページ (1252) で読む");
  EXPECT_EQ(question.Buttons[2].Id, IDCANCEL);
  EXPECT_EQ(question.Buttons[2].Text, L"キャンセル");
  // The box's buttons are Yes, No and Cancel in the system's words, in that order.
  EXPECT_EQ(question.BoxFlags & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
  EXPECT_EQ(question.BoxFlags & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON1));
  EXPECT_TRUE(Shows(question.BoxText, L"1 つ目のボタン: 日本語 (シフト JIS) として読む"));
  EXPECT_TRUE(Shows(question.BoxText, L"2 つ目のボタン: この Windows のコード ページ (1252) で読む"));
  EXPECT_TRUE(Shows(question.BoxText, L"3 つ目のボタン: キャンセル"));
  EXPECT_FALSE(Shows(question.BoxText, L"「はい」")) << "no button the box may not have";
}

TEST(CodePageQuestionText, NamesTheListItsCodePageAndItsNamesBothWays) {
  const toolkit::TTaskQuestion question = ui::CodePageQuestion(L"D:\\リスト\\qav.dat", 65001, OneName());
  for (const std::wstring& text : {question.Content, question.BoxText}) {
    EXPECT_TRUE(Shows(text, L"qav.dat"));
    EXPECT_TRUE(Shows(text, L"D:\\リスト"));
    EXPECT_TRUE(Shows(text, L" 65001 "));
    EXPECT_TRUE(Shows(text, L"ツール\\電卓.lnk"));
    EXPECT_TRUE(Shows(text, L"\u0192c\u0081[\u0192\u2039\\\u201Cd\u2018\u00EC.lnk"));
  }
  EXPECT_EQ(question.Title, ui::ProgramTitle()) << "the program's title, as every box of it";
}

TEST(CodePageQuestionText, ShowsAControlCharacterAsADotAndCutsALongText) {
  TCodePagePreview preview;
  preview.Differs = true;
  preview.Names = {{u"/開く\n" + std::u16string(500, u'a'), u"/x"}};
  const toolkit::TTaskQuestion question = ui::CodePageQuestion(L"C:\\qav.dat", 1252, preview);
  EXPECT_TRUE(Shows(question.Content, L"/開く・aaa"));
  EXPECT_FALSE(Shows(question.Content, std::wstring(101, L'a')));
  EXPECT_TRUE(Shows(question.Content, L"a…"));
}

}  // namespace
