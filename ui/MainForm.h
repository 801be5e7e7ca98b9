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
  // own, all by the naming choice made before they came, each as if chosen
  // in the dialog, with its own question where one is needed; after a run's
  // error or a Cancel the next follows, unless a close or quit came.
  void ConvertFiles(const std::vector<std::wstring>& listPaths);

  // Lists to convert once the window has painted (the command line's).
  void ConvertOnShow(std::vector<std::wstring> listPaths);

  void ShowError() noexcept override;

 private:
  // Whether runs may write beside the program: in the temporary folder only
  // when the user, warned, says so.
  bool ConfirmOutputFolder();
  // Reads the list at `listPath`, asks how to read it where that changes
  // something, and converts it. Errors of the read are shown as the run's.
  void ReadAndConvert(const std::wstring& listPath, TNamePreference preference);
  // The code page of the run over `list`: the system's where the list reads
  // the same as Shift-JIS (always on 932), else the user's answer; none on
  // Cancel. Throws TRunStopped when a close or quit came during the question.
  std::optional<unsigned> ChooseCodePage(const TListFile& list, const std::wstring& listPath,
                                         TNamePreference preference);
  void Convert(const TListFile& list, TNamePreference preference, unsigned codePage);
};
