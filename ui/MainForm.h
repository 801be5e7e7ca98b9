#pragma once
// The main window: the start button, the naming choice and the file dialog;
// lists dropped onto it or given on the command line are converted too.

#include <windows.h>

#include <optional>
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

  // Converts each of `listPaths` (a drop, the command line) in a run of its
  // own, all by the choice made before they came, each as if chosen in the
  // dialog; after a run's error the next follows, unless a close or quit came.
  void ConvertFiles(const std::vector<std::wstring>& listPaths);

  // Lists to convert once the window has painted (the command line's).
  void ConvertOnShow(std::vector<std::wstring> listPaths);

  void ShowError() noexcept override;

 private:
  // Whether runs may write beside the program: in the temporary folder only
  // when the user, warned, says so.
  bool ConfirmOutputFolder();
  // The code page of one user action's runs: the system's on 932, elsewhere
  // the user's answer (Shift-JIS or the system's); none on Cancel or a close.
  std::optional<unsigned> ChooseCodePage();
  void Convert(const std::wstring& listPath, TNamePreference preference, unsigned codePage);
};
