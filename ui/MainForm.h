#pragma once
// The main window: the start button, the naming choice and the file dialog;
// lists dropped onto it or given on the command line are converted too.

#include <optional>
#include <string>
#include <vector>

#include "conversion/ConvertList.h"
#include "toolkit/Application.h"
#include "toolkit/Form.h"
#include "toolkit/OpenDialog.h"

class TForm1 : public toolkit::TForm {
 public:
  explicit TForm1(toolkit::TApplication& application);

  // Declared in tab order: creation order is tab order.
  toolkit::TButton Button1;
  toolkit::TGroupBox GroupBox1;
  toolkit::TRadioButton optTool2Name;
  toolkit::TRadioButton optName2Name;
  toolkit::TOpenDialog dlgOpen;

  // The naming rule the radio buttons choose now.
  TNamePreference NamePreference() const noexcept;

  // Asks for a list file and converts it; errors reach the form's gate.
  void Button1Click();

  // Converts each of `listPaths` in turn, each a run of its own, exactly as
  // if it had been chosen in the dialog (which then offers the last one): a
  // run that ends with an error shows it, and the next one follows, unless a
  // close or a quit was asked for meanwhile. Used for files dropped onto the
  // window and for those on the command line.
  void ConvertFiles(const std::vector<std::wstring>& listPaths);

  // Lists to convert once the window is shown and has painted (the command
  // line: what Explorer passes for files dropped onto the program's icon).
  void ConvertOnShow(std::vector<std::wstring> listPaths);

 private:
  // True when runs may write beside the program: always, but for a program
  // in the temporary folder, where the user is warned first and may decline.
  bool ConfirmOutputFolder();
  // The code page the runs of one user action read the list's texts in: on
  // Shift-JIS (932) the system's, without a question; elsewhere the user is
  // asked whether the list is Shift-JIS (yes: 932, no: the system's code
  // page); none when the user cancels or a close was asked for meanwhile.
  // Asked after ConfirmOutputFolder.
  std::optional<unsigned> ChooseCodePage();
  void Convert(const std::wstring& listPath, unsigned codePage);
};
