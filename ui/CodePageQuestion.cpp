#include "ui/CodePageQuestion.h"

#include <windows.h>

#include "conversion/FileNames.h"
#include "text/Wide.h"
#include "ui/ErrorText.h"

namespace ui {

namespace {

// The longest text shown of one name, in UTF-16 units: a list's arguments may
// be thousands of characters long.
constexpr std::size_t kShownUnits = 100;

// `text` as one line of the question: a control character (which a name
// never holds, but a target or arguments may) as "・", cut where too long.
std::wstring Shown(const std::u16string& text) {
  std::wstring line = text::ToWide(text);
  for (wchar_t& unit : line) {
    if (unit < L' ') unit = L'\u30FB';
  }
  if (line.size() > kShownUnits) line = line.substr(0, kShownUnits) + L"…";
  return line;
}

}  // namespace

toolkit::TTaskQuestion CodePageQuestion(const std::wstring& listPath, unsigned systemCodePage,
                                        const TCodePagePreview& preview) {
  const std::wstring number = std::to_wstring(systemCodePage);
  const std::u16string path = text::FromWide(listPath);
  const std::wstring folder = text::ToWide(FolderPart(path));
  const std::wstring fileName = listPath.substr(listPath.find_last_of(L"\\:") + 1);
  const std::wstring asShiftJis = L"日本語 (シフト JIS) として読む";
  const std::wstring asSystem = L"この Windows のコード ページ (" + number + L") で読む";

  std::wstring shiftJisLines;
  std::wstring systemLines;
  for (const TReadBothWays& name : preview.Names) {
    shiftJisLines += L"\n    " + Shown(name.AsShiftJis);
    systemLines += L"\n    " + Shown(name.AsSystem);
  }
  toolkit::TTaskQuestion question;
  question.Title = ProgramTitle();
  question.Instruction = L"リスト " + fileName + L" を日本語 (シフト JIS) として読みますか？";
  question.Content = L"リスト: " + fileName + L"\nフォルダー: " + folder +
                     L"\n\nこの Windows の、Unicode 対応ではないプログラム用のコード ページは " + number +
                     L" で、日本語 (932) ではありません。このリストは、読み方によって次のように変わります。\n\n"
                     L"日本語 (シフト JIS) として読むと:" + shiftJisLines +
                     L"\n\nコード ページ " + number + L" で読むと:" + systemLines +
                     L"\n\nランチャーを日本語の Windows で使っていたなら、日本語として読んでください。";
  question.Buttons = {{IDYES, asShiftJis}, {IDNO, asSystem}, {IDCANCEL, L"キャンセル"}};
  question.BoxText = question.Instruction + L"\n\n" + question.Content +
                     L"\n\n1 つ目のボタン: " + asShiftJis +
                     L"\n2 つ目のボタン: " + asSystem +
                     L"\n3 つ目のボタン: キャンセル (このリストからは何も作りません)";
  question.BoxFlags = MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1;
  return question;
}

}  // namespace ui
