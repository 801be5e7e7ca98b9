// The program's entry: the main thread's COM apartment, the main window and
// its message loop, whose quit gives the exit code. Paths on the command line
// (what Explorer passes for files dropped onto the program's icon) are lists
// to convert once the window is up.

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/Handles.h"
#include "ui/ErrorText.h"
#include "ui/MainForm.h"
#include "ui/TemporaryFolder.h"

namespace {

// The command line's arguments after the program's own path, each made a
// full path now: a run makes the program's folder the current one, against
// which a relative path would then be taken.
std::vector<std::wstring> ListPathsOnTheCommandLine() {
  std::vector<std::wstring> paths;
  int count = 0;
  LPWSTR* const arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return paths;
  const toolkit::UniqueHandle<LPWSTR*, &LocalFree> freed(arguments);
  for (int i = 1; i < count; ++i) {
    // A path the system cannot make full goes as it is, to fail in the run's open.
    std::wstring full = ui::FullPath(arguments[i]);
    if (!full.empty()) paths.push_back(std::move(full));
  }
  return paths;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
  // First in, last out: CoUninitialize runs after every window and COM object is gone.
  const toolkit::TComApartment apartment;
  return toolkit::RunProgram(
      [instance] {
        auto form1 = std::make_unique<TForm1>(instance);
        form1->ConvertOnShow(ListPathsOnTheCommandLine());
        return form1;
      },
      // Creating the window failed: nothing to run, but say why.
      [] { return toolkit::TBoxText{ui::WithFullStop(ui::CurrentExceptionMessage()), ui::ProgramTitle()}; });
}
