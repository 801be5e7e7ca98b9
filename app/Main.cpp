// The program's entry: the application (with the main thread's COM apartment),
// the main window, the message loop.

#include <windows.h>

#include "toolkit/Application.h"
#include "ui/MainForm.h"
#include "ui/Resources.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
  // The apartment is the application's first member and its last to go:
  // CoUninitialize runs after every window and COM object is gone.
  toolkit::TApplication application(instance, IDI_MAINICON);
  try {
    TForm1 form1(application);
    application.Run(form1);
  } catch (...) {
    // Creating the window failed: nothing to run, but say why.
    application.HandleException();
    return 1;
  }
  return 0;
}
