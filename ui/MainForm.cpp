#include "ui/MainForm.h"

#include <commctrl.h>

#include "platform/Platform.h"
#include "text/Wide.h"
#include "toolkit/LongRun.h"
#include "ui/ErrorText.h"
#include "ui/Resources.h"
#include "ui/TemporaryFolder.h"
#include "ui/Version.h"

namespace {

toolkit::TFormDesign Form1Design() {
  toolkit::TFormDesign design;
  design.ClassName = L"TForm1";
  // One ideographic space between the two parts.
  design.Caption = L"qav.dat -> *.lnk\u3000" QAV2LNK_VERSION_TEXT;
  design.Title = ui::ProgramTitle();
  design.Bounds = {192, 107, 276, 231};
  // "ＭＳ Ｐゴシック", the full-width face name as Japanese Windows knows it.
  design.FontFace = L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";
  design.FontCharset = SHIFTJIS_CHARSET;
  design.IconId = IDI_MAINICON;
  return design;
}

// Shown before a run when the program lies in the temporary folder (the
// program's folder in place of %s): there the shortcuts may soon be gone.
std::wstring TemporaryFolderWarning(const std::wstring& folder) {
  return L"このプログラムは一時フォルダーから起動されています。\n" + folder +
         L"\n\nショートカットはこのフォルダーに作られるため、後で消えてしまうおそれがあります。"
         L"zip ファイルは先に任意のフォルダーに展開し、そこから起動してください。\n\nこのまま続けますか？";
}

// Asked where the system's code page (`codePage`) is not 932: a list the
// launcher wrote on a Japanese Windows is Shift-JIS, one written here is not.
std::wstring CodePageQuestion(unsigned codePage) {
  const std::wstring number = std::to_wstring(codePage);
  return L"この Windows の、Unicode 対応ではないプログラム用のコード ページは " + number +
         L" で、日本語 (932) ではありません。\n\n"
         L"リストの名前、リンク先、引数などを日本語 (シフト JIS) として読みますか？\n\n"
         L"「はい」: 日本語として読みます。ランチャーを日本語の Windows で使っていたなら、こちらです。\n"
         L"「いいえ」: この Windows のコード ページ (" + number +
         L") で読みます。ランチャーをこの Windows で使っていたときだけ選んでください。\n"
         L"「キャンセル」: 何も作りません。";
}

// Embedded zeros: the literal's length keeps them.
const wchar_t kListFilter[] = L"qav.dat\0*.dat\0";

}  // namespace

TForm1::TForm1(HINSTANCE instance)
    : TForm(instance, Form1Design()),
      Button1(AddControl(kButton1, nullptr, WC_BUTTONW, L"\"qav.dat -> *.lnk\"  変換開始(&C)",
                         WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0, {36, 32, 193, 25})),
      // Keyboard navigation goes into the group (WS_EX_CONTROLPARENT); its
      // first radio button starts the choice and is its tab stop.
      GroupBox1(AddControl(kGroupBox1, nullptr, WC_BUTTONW, L"ファイル名を決める時の基準", WS_GROUP | BS_GROUPBOX,
                           WS_EX_CONTROLPARENT, {36, 80, 193, 93})),
      optTool2Name(AddControl(kOptTool2Name, GroupBox1, WC_BUTTONW, L"\"説明\"の欄を優先(&1)",
                              WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, {24, 28, 149, 17})),
      optName2Name(AddControl(kOptName2Name, GroupBox1, WC_BUTTONW, L"\"名前\"の欄を優先(&2)", BS_AUTORADIOBUTTON, 0,
                              {24, 52, 149, 17})),
      dlgOpen(std::wstring(kListFilter, sizeof kListFilter / sizeof kListFilter[0])) {
  SendMessageW(optTool2Name, BM_SETCHECK, BST_CHECKED, 0);
  OnCommand = [this](int id) {
    if (id == kButton1) Button1Click();
  };
  OnDrop = [this](const std::vector<std::wstring>& paths) { ConvertFiles(paths); };
}

TNamePreference TForm1::NamePreference() const noexcept {
  return SendMessageW(optName2Name, BM_GETCHECK, 0, 0) == BST_CHECKED ? TNamePreference::NameFirst
                                                                      : TNamePreference::DescriptionFirst;
}

void TForm1::Button1Click() {
  const TNamePreference preference = NamePreference();
  if (!ConfirmOutputFolder()) return;
  const std::optional<unsigned> codePage = ChooseCodePage();
  if (!codePage || !dlgOpen.Execute(Handle()) || !GoesOn()) return;
  Convert(dlgOpen.FileName(), preference, *codePage);
}

void TForm1::ConvertFiles(const std::vector<std::wstring>& listPaths) {
  const TNamePreference preference = NamePreference();
  if (listPaths.empty() || !ConfirmOutputFolder()) return;
  const std::optional<unsigned> codePage = ChooseCodePage();
  if (!codePage) return;
  for (const std::wstring& listPath : listPaths) {
    dlgOpen.SetFileName(listPath);
    try {
      Convert(listPath, preference, *codePage);
    } catch (const toolkit::TRunStopped&) {
      throw;  // a close or a quit: the rest of the files too
    } catch (...) {
      ShowError();
    }
  }
}

void TForm1::ConvertOnShow(std::vector<std::wstring> listPaths) {
  if (listPaths.empty()) return;
  OnShown = [this, listPaths = std::move(listPaths)] { ConvertFiles(listPaths); };
}

void TForm1::ShowError() noexcept {
  try {
    Ask(ui::WithFullStop(ui::CurrentExceptionMessage()), MB_OK | MB_ICONSTOP);
  } catch (...) {
    // Out of memory for the text: nothing sensible is left to show.
  }
}

bool TForm1::ConfirmOutputFolder() {
  const std::wstring folder = text::ToWide(DefaultConversionEnvironment(platform::AnsiCodePage()).OutputRoot);
  return !ui::IsInTemporaryFolder(folder) || Confirm(TemporaryFolderWarning(ui::LongFullPath(folder)));
}

std::optional<unsigned> TForm1::ChooseCodePage() {
  const unsigned systemCodePage = platform::AnsiCodePage();
  if (systemCodePage == platform::kShiftJis) return systemCodePage;
  // "Yes", Shift-JIS, is the default: the answer for every list the launcher
  // wrote on a Japanese Windows. A close or quit during the box answers 0.
  const int answer = Ask(CodePageQuestion(systemCodePage), MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1);
  if (answer == IDYES) return platform::kShiftJis;
  if (answer == IDNO) return systemCodePage;
  return std::nullopt;
}

void TForm1::Convert(const std::wstring& listPath, TNamePreference preference, unsigned codePage) {
  TConversionEnvironment environment = DefaultConversionEnvironment(codePage);
  // The run stays on this thread, one item at a time; the reader's progress
  // is where the window gets to paint, to show how far the run is and to
  // hear that the user wants to close it. After a close or a quit, none starts.
  toolkit::TLongRun run(*this);
  environment.Progress = [&run](std::int64_t bytesRead, std::int64_t fileBytes) { run.Progress(bytesRead, fileBytes); };
  try {
    ConvertList(text::FromWide(listPath), preference, environment);
  } catch (const UnsavedShortcutsError&) {
    // A run stopped by a close reports what it could not save, and the form
    // closes after the box; at the end of the session there is no time for it.
    if (SessionEnding()) throw toolkit::TRunStopped{};
    throw;
  }
}
