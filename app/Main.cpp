// The program's entry: the main thread's COM apartment, the main window and
// its message loop, whose quit gives the exit code. Paths on the command line
// (what Explorer passes for files dropped onto the program's icon) are lists
// to convert once the window is up.

#include <windows.h>

#include <memory>

#include "toolkit/Handles.h"
#include "ui/CommandLine.h"
#include "ui/ErrorText.h"
#include "ui/MainForm.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
  // First in, last out: CoUninitialize runs after every window and COM object is gone.
  const toolkit::TComApartment apartment;
  return toolkit::RunProgram(
      [instance] {
        auto form1 = std::make_unique<TForm1>(instance);
        form1->ConvertOnShow(ui::ListPathsIn(GetCommandLineW()));
        return form1;
      },
      // Creating the window failed: nothing to run, but say why.
      [] { return toolkit::TBoxText{ui::WithFullStop(ui::CurrentExceptionMessage()), ui::ProgramTitle()}; });
}
