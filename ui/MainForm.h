#pragma once
// The main window: the start button, the naming choice and the file dialog;
// lists dropped onto it or given on the command line are converted too.

#include <windows.h>

#include <string>
#include <vector>

#include "conversion/ConvertList.h"
#include "toolkit/Form.h"
#include "toolkit/OpenDialog.h"

class TForm1 : public toolkit::TForm {
 public:
  explicit TForm1(HINSTANCE instance);

  enum : int { kButton1 = 100, kGroupBox1, kOptTool2Name, kOptName2Name };
  // Created in tab order.
  HWND Button1;
  HWND GroupBox1;
  HWND optTool2Name;
  HWND optName2Name;
  toolkit::TOpenDialog dlgOpen;

  // The naming rule the radio buttons choose now.
  TNamePreference NamePreference() const noexcept;

  // Asks for a list file and converts it; errors reach the form's gate.
  void Button1Click();

  // Converts each of `listPaths` in turn, each a run of its own, all with the
  // choice as it was when they came, as if each had been chosen in the dialog
  // (which then offers the last one): a run that ends with an error shows it,
  // and the next one follows, unless a close or a quit came meanwhile. For
  // files dropped onto the window and those on the command line.
  void ConvertFiles(const std::vector<std::wstring>& listPaths);

  // Lists to convert once the window is shown and has painted (the command
  // line: what Explorer passes for files dropped onto the program's icon).
  void ConvertOnShow(std::vector<std::wstring> listPaths);

  void ShowError() noexcept override;

 private:
  // True when runs may write beside the program: always, but for a program
  // in the temporary folder, where the user is warned first and may decline.
  bool ConfirmOutputFolder();
  // True when runs may read the list's texts in the system's code page:
  // always on Shift-JIS (932); elsewhere the user is warned that the names
  // would be garbled, and may decline. Asked after ConfirmOutputFolder.
  bool ConfirmCodePage();
  void Convert(const std::wstring& listPath, TNamePreference preference);
};
