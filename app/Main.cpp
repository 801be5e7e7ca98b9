// The program's entry: the application (with the main thread's COM apartment),
// the main window, the message loop. Paths on the command line (what Explorer
// passes for files dropped onto the program's icon or sent to it) are lists
// to convert once the window is up.

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "toolkit/Application.h"
#include "toolkit/TemporaryFolder.h"
#include "ui/MainForm.h"
#include "ui/Resources.h"

namespace {

// The command line's arguments after the program's own path, each made a
// full path now: a run makes the program's folder the current one, against
// which a relative path would then be taken.
std::vector<std::wstring> ListPathsOnTheCommandLine() {
  std::vector<std::wstring> paths;
  int count = 0;
  LPWSTR* const arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return paths;
  for (int i = 1; i < count; ++i) {
    // A path the system cannot make full goes as it is, to fail in the run's open.
    std::wstring full = toolkit::FullPath(arguments[i]);
    if (!full.empty()) paths.push_back(std::move(full));
  }
  LocalFree(arguments);
  return paths;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
  // The apartment is the application's first member and its last to go:
  // CoUninitialize runs after every window and COM object is gone.
  toolkit::TApplication application(instance, IDI_MAINICON);
  try {
    TForm1 form1(application);
    form1.ConvertOnShow(ListPathsOnTheCommandLine());
    application.Run(form1);
  } catch (...) {
    // Creating the window failed: nothing to run, but say why.
    application.HandleException();
    return 1;
  }
  return 0;
}
