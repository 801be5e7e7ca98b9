#pragma once
// Drives the window program from another process, through window messages
// only: finds its windows, reads its controls, clicks, fills in the file
// dialog and reads the error box.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace guidriver {

using namespace std::chrono_literals;

// What the driver can see of one control.
struct ControlInfo {
  HWND Handle = nullptr;
  std::wstring ClassName;
  std::wstring Text;
  RECT Bounds{};  // relative to the parent's client area
  LONG Style = 0;
  LONG ExStyle = 0;
  int Id = 0;
  bool Checked = false;  // BM_GETCHECK, for buttons
};

ControlInfo DescribeControl(HWND control);
// The direct children of `parent` in tab (creation) order.
std::vector<ControlInfo> ChildControls(HWND parent);

std::wstring WindowText(HWND window);
std::wstring ClassNameOf(HWND window);

// How long a wait for a state may last: minutes, so that on a loaded machine
// only a state that never comes fails a test.
inline constexpr std::chrono::milliseconds kStateBound = 3min;
// The same for a reply to a sent message: a busy window answers late, not never.
inline constexpr UINT kReplyBoundMs = static_cast<UINT>(kStateBound.count());

// Polls `condition` every few milliseconds until it holds or `timeout` ends.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kStateBound);

// The program under test, started from `exePath` with `currentFolder` as its
// current folder and `arguments` on its command line, each quoted. The
// destructor closes its window and ends it.
//
// With `unixLocale` (such as "C.UTF-8") the program runs in that locale,
// which under Wine gives it another ANSI code page. A program started by a
// Windows program inherits its parent's locale whatever its environment
// says, so it is started by Wine afresh through /usr/bin/env with LC_ALL
// set, and then found among the processes by its file name (the test's
// prefix runs no other program of that name).
class ProductProcess {
 public:
  ProductProcess(const std::wstring& exePath, const std::wstring& currentFolder,
                 const std::vector<std::wstring>& arguments = {}, const wchar_t* unixLocale = nullptr);
  ~ProductProcess();
  ProductProcess(const ProductProcess&) = delete;
  ProductProcess& operator=(const ProductProcess&) = delete;

  DWORD Id() const noexcept { return info_.dwProcessId; }
  bool HasExited() const noexcept;
  // Waits until the process has ended; false when it has not in time.
  bool WaitForExit(std::chrono::milliseconds timeout = kStateBound) const noexcept;
  // The exit code of the ended process (STILL_ACTIVE while it runs).
  DWORD ExitCode() const noexcept;
  // Ends the process at once, wherever it is, as a crash or the task manager would.
  void Kill() noexcept;

  // Drops `paths` onto `window` as Explorer does, through a WM_DROPFILES
  // whose drop block (DROPFILES and the wide paths) lies in the program's
  // own memory. Under Wine a block in memory the program can read does for
  // the handle DragQueryFile takes (GlobalLock passes such a pointer
  // through); the program's DragFinish then fails to free it, harmlessly.
  void DropFiles(HWND window, const std::vector<std::wstring>& paths) const;
  // The same drop, sent: true once the program has handled it, false when it
  // has not in time. Only for a drop that starts nothing, which returns at
  // once: a drop that starts a run is handled only when the run has ended.
  bool DropFilesAndWait(HWND window, const std::vector<std::wstring>& paths,
                        std::chrono::milliseconds timeout = kStateBound) const;

  // The visible top-level window of the process whose caption is `caption`;
  // null when none appears in time.
  HWND WaitForWindow(const std::wstring& caption, std::chrono::milliseconds timeout = kStateBound) const;
  // The process's visible dialogs (class #32770), such as the file dialog or a message box.
  std::vector<HWND> Dialogs() const;
  // The first of them that `isWanted` accepts; null when none shows in time.
  HWND WaitForDialog(bool (*isWanted)(HWND), std::chrono::milliseconds timeout = kStateBound) const;
  // Whether any dialog of the process exists, shown or not. A dialog that
  // has been answered is hidden first and destroyed a moment later, when
  // its modal loop has ended; until then the program is still inside it.
  bool HasDialogWindow() const;

 private:
  // The drop block for `paths`, written into the program's memory.
  void* DropBlock(const std::vector<std::wstring>& paths) const;

  PROCESS_INFORMATION info_{};
};

// The visible dialogs (class #32770) of `thread`, such as the boxes and the
// file dialog a form of the test's own process shows.
std::vector<HWND> ThreadDialogs(DWORD thread);

// A file dialog under Wine has the file-name combo box (cmb13, 0x47C).
bool IsFileDialog(HWND dialog);
// A message box shows its text in a static control with id 0xFFFF.
bool IsMessageBox(HWND dialog);

// The process has finished whatever it was doing: its thread answers
// messages, no dialog of it exists (not even one hidden as it closes) and
// `mainWindow` and its first control (the start button, disabled during a run
// while the window itself stays enabled) take input again. A modal dialog
// answers messages too, hence the other checks. Between the file dialog's end
// and the run's start the program takes no message, so a run that follows a
// dialog is never taken for its end.
bool IsIdle(const ProductProcess& process, HWND mainWindow);

// Puts `path` into the file dialog's file-name field and presses OK / Cancel.
void ConfirmFileDialog(HWND dialog, const std::wstring& path);
void CancelDialog(HWND dialog);

struct MessageBoxContent {
  std::wstring Title;
  std::wstring Text;
};
MessageBoxContent ReadMessageBox(HWND box);
// Presses the box's button `id` (IDOK, IDYES, ...), as a click on it would.
void PressButton(HWND box, int id);
void PressOk(HWND box);

}  // namespace guidriver
