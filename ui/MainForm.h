#pragma once
// The main window: the start button, the naming choice and the file dialog.

#include "conversion/ConvertList.h"
#include "toolkit/Application.h"
#include "toolkit/Controls.h"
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

  // Asks for a list file and converts it; errors reach the form's dispatcher.
  void Button1Click();
};
