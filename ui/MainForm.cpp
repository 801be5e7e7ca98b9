#include "ui/MainForm.h"

#include <commctrl.h>

#include "conversion/CodePagePreview.h"
#include "platform/Platform.h"
#include "text/Wide.h"
#include "toolkit/LongRun.h"
#include "toolkit/TaskDialog.h"
#include "ui/CodePageQuestion.h"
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
  if (!ConfirmOutputFolder() || !dlgOpen.Execute(Handle()) || !GoesOn()) return;
  ReadAndConvert(dlgOpen.FileName(), preference);
}

void TForm1::ConvertFiles(const std::vector<std::wstring>& listPaths) {
  const TNamePreference preference = NamePreference();
  if (listPaths.empty() || !ConfirmOutputFolder()) return;
  for (const std::wstring& listPath : listPaths) {
    dlgOpen.SetFileName(listPath);
    try {
      ReadAndConvert(listPath, preference);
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

void TForm1::ReadAndConvert(const std::wstring& listPath, TNamePreference preference) {
  // Read once: the question is asked about these bytes, and the run converts
  // them, so what it shows is what gets written. The file stays held until
  // the run has ended.
  const TListFile list = LoadListFile(text::FromWide(listPath));
  const std::optional<unsigned> codePage = ChooseCodePage(list, listPath, preference);
  if (!codePage) return;
  Convert(list, preference, *codePage);
}

std::optional<unsigned> TForm1::ChooseCodePage(const TListFile& list, const std::wstring& listPath,
                                               TNamePreference preference) {
  const unsigned systemCodePage = platform::AnsiCodePage();
  if (systemCodePage == platform::kShiftJis) return systemCodePage;
  const TCodePagePreview preview = PreviewCodePages(list, preference, systemCodePage);
  // Both readings write the same: nothing to ask.
  if (!preview.Differs) return systemCodePage;
  // A quit that came during the last list's run: no question after it.
  if (!GoesOn()) throw toolkit::TRunStopped{};
  switch (toolkit::AskTask(*this, ui::CodePageQuestion(listPath, systemCodePage, preview))) {
    case IDYES:
      return platform::kShiftJis;
    case IDNO:
      return systemCodePage;
    case 0:
      throw toolkit::TRunStopped{};  // a close or quit: this list and all the rest
    default:
      return std::nullopt;  // this list only
  }
}

void TForm1::Convert(const TListFile& list, TNamePreference preference, unsigned codePage) {
  TConversionEnvironment environment = DefaultConversionEnvironment(codePage);
  // The run stays on this thread, one item at a time; the reader's progress
  // is where the window gets to paint, to show how far the run is and to
  // hear that the user wants to close it. After a close or a quit, none starts.
  toolkit::TLongRun run(*this, GetTickCount64);
  environment.Progress = [&run](std::int64_t bytesRead, std::int64_t fileBytes) { run.Progress(bytesRead, fileBytes); };
  try {
    ConvertList(list, preference, environment);
  } catch (const UnsavedShortcutsError&) {
    // A run stopped by a close reports what it could not save, and the form
    // closes after the box; at the end of the session there is no time for it.
    if (SessionEnding()) throw toolkit::TRunStopped{};
    throw;
  }
}
