#include "ui/MainForm.h"

#include "toolkit/WaitCursor.h"

namespace {

toolkit::TFormDesign Form1Design() {
  toolkit::TFormDesign design;
  design.ClassName = L"TForm1";
  // One ideographic space between the two parts.
  design.Caption = L"qav.dat -> *.lnk\u3000" L"1.00";
  design.Bounds = {192, 107, 276, 231};
  // "ＭＳ Ｐゴシック", the full-width face name as Japanese Windows knows it.
  design.Font = {L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", SHIFTJIS_CHARSET, 12};
  return design;
}

// Embedded zeros: the literal's length keeps them.
const wchar_t kListFilter[] = L"qav.dat\0*.dat\0";

}  // namespace

TForm1::TForm1(toolkit::TApplication& application)
    : TForm(application, Form1Design()),
      Button1(*this, {36, 32, 193, 25}, L"\"qav.dat -> *.lnk\"  変換開始(&C)"),
      GroupBox1(*this, {36, 80, 193, 93}, L"ファイル名を決める時の基準"),
      optTool2Name(GroupBox1, {24, 28, 149, 17}, L"\"説明\"の欄を優先(&1)",
                   toolkit::TRadioButton::Position::FirstOfGroup),
      optName2Name(GroupBox1, {24, 52, 149, 17}, L"\"名前\"の欄を優先(&2)", toolkit::TRadioButton::Position::InGroup),
      dlgOpen(std::wstring(kListFilter, sizeof kListFilter / sizeof kListFilter[0])) {
  optTool2Name.SetChecked(true);
  Button1.OnClick = [this] { Button1Click(); };
}

TNamePreference TForm1::NamePreference() const noexcept {
  return optName2Name.Checked() ? TNamePreference::NameFirst : TNamePreference::DescriptionFirst;
}

void TForm1::Button1Click() {
  if (!dlgOpen.Execute(Handle())) return;
  const TNamePreference preference = NamePreference();
  // The run pumps no messages; the hourglass tells the user why the window
  // does not answer.
  const toolkit::TWaitCursor busy;
  ConvertList(std::u16string(dlgOpen.FileName().begin(), dlgOpen.FileName().end()), preference);
}
