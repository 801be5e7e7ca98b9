/*
 * Starts the program under test and keeps its process handle and id in `info_`, by which later
 * calls wait for it, write into its memory and pick its windows out of all top-level ones. A test
 * typically waits for the main window, drops files or presses a button, waits for a dialog,
 * answers it and then polls for idleness. Messages that need an answer are sent with a time limit,
 * so a hung program cannot block the test for ever; those that may start long work are posted. The
 * waits share one polling loop that looks at the windows afresh on each pass.
 */
#include "tests/ui/WindowDriver.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <cstring>
#include <stdexcept>
#include <thread>

namespace guidriver {

namespace {

constexpr int kFileNameComboId = 0x47C;
constexpr int kMessageBoxTextId = 0xFFFF;

// Travels by address through the LPARAM of EnumWindows. It can live on the caller's stack because
// EnumWindows returns only after its last callback.
struct DialogSearch {
  DWORD ProcessId;
  bool Hidden;  // hidden dialogs too
  std::vector<HWND> Found;
};

BOOL CALLBACK CollectDialogs(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<DialogSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.ProcessId && (search.Hidden || IsWindowVisible(window)) && ClassNameOf(window) == L"#32770") {
    search.Found.push_back(window);
  }
  return TRUE;
}

// Needs no process check, since EnumThreadWindows already limits the windows to one thread. The
// LPARAM is the result vector itself.
BOOL CALLBACK CollectVisibleDialogs(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && ClassNameOf(window) == L"#32770") {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

struct CaptionSearch {
  DWORD ProcessId;
  const std::wstring* Caption;
  HWND Found;
};

BOOL CALLBACK FindByCaption(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<CaptionSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // The order matters: WindowText sends a message and may wait for the reply, so it is asked last,
  // and only of visible windows of the wanted process.
  if (owner == search.ProcessId && IsWindowVisible(window) && WindowText(window) == *search.Caption) {
    search.Found = window;
    // Ends the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// Gives at most 1023 units, as the buffer also holds the terminating zero. A window that does not
// answer in time gives an empty text, just like one without a caption.
std::wstring WindowText(HWND window) {
  // WM_GETTEXT is marshalled between processes; GetWindowText of another
  // process's control would not send it.
  wchar_t text[1024] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                           kReplyBoundMs, &copied)) {
    return {};
  }
  return std::wstring(text, copied);
}

std::wstring ClassNameOf(HWND window) {
  wchar_t name[256] = {};
  const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return std::wstring(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

ControlInfo DescribeControl(HWND control) {
  ControlInfo info;
  info.Handle = control;
  info.ClassName = ClassNameOf(control);
  info.Text = WindowText(control);
  GetWindowRect(control, &info.Bounds);
  // GetWindowRect gives screen coordinates. The RECT is converted as two points, its corners: with
  // the parent's client area at (100, 50), a left top corner of (110, 70) becomes (10, 20).
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&info.Bounds), 2);
  info.Style = GetWindowLongW(control, GWL_STYLE);
  info.ExStyle = GetWindowLongW(control, GWL_EXSTYLE);
  info.Id = GetDlgCtrlID(control);
  DWORD_PTR check = 0;
  if (SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_NORMAL, kReplyBoundMs, &check)) {
    // The third state of a three-state box counts as not checked, and so does a missing reply.
    info.Checked = check == BST_CHECKED;
  }
  return info;
}

std::vector<ControlInfo> ChildControls(HWND parent) {
  std::vector<ControlInfo> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(DescribeControl(child));
  }
  return children;
}

// The condition is tested before the clock, so it is tried at least once even with a zero timeout,
// and once more after the last sleep. A slow condition can overrun the timeout, because it is not
// interrupted.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

ProductProcess::ProductProcess(const std::wstring& exePath, const std::wstring& currentFolder,
                               const std::vector<std::wstring>& arguments, const wchar_t* unixLocale) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The program's own path comes first, as its argument 0. With one argument "a b" the line reads
  // "Z:\q.exe" "a b", both parts in quotes.
  std::wstring commandLine = L"\"" + exePath + L"\"";
  for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
  if (unixLocale == nullptr) {
    if (!CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        currentFolder.c_str(), &startup, &info_)) {
      throw std::runtime_error("cannot start the program under test");
    }
    return;
  }
  // Without an application name, CreateProcessW takes the program from the start of this line,
  // here /usr/bin/env.
  commandLine = L"/usr/bin/env LC_ALL=" + std::wstring(unixLocale) + L" wine " + commandLine;
  PROCESS_INFORMATION starter{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, currentFolder.c_str(),
                      &startup, &starter)) {
    throw std::runtime_error("cannot start the program under test in another locale");
  }
  // These handles belong to the starter, not to the program under test; closing them ends neither.
  CloseHandle(starter.hThread);
  CloseHandle(starter.hProcess);
  const std::wstring fileName = exePath.substr(exePath.find_last_of(L"\\/") + 1);
  // A snapshot does not change once taken, so each pass takes a new one. If OpenProcess fails, the
  // handle stays null and the search goes on.
  WaitUntil([&] {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && info_.hProcess == nullptr;
         more = Process32NextW(snapshot, &entry)) {
      if (_wcsicmp(entry.szExeFile, fileName.c_str()) != 0) continue;
      info_.hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.th32ProcessID);
      info_.dwProcessId = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return info_.hProcess != nullptr;
  });
  if (info_.hProcess == nullptr) throw std::runtime_error("the program under test did not start in another locale");
}

ProductProcess::~ProductProcess() {
  // Close every window the way a user would; end the process if that fails.
  for (HWND dialog : Dialogs()) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  struct Closer {
    static BOOL CALLBACK Close(HWND window, LPARAM processId) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner == static_cast<DWORD>(processId) && IsWindowVisible(window)) PostMessageW(window, WM_CLOSE, 0, 0);
      return TRUE;
    }
  };
  // Here the LPARAM carries the process id itself, not an address. The messages are posted, so a
  // hung window does not hold up the destructor.
  EnumWindows(&Closer::Close, static_cast<LPARAM>(info_.dwProcessId));
  if (WaitForSingleObject(info_.hProcess, kReplyBoundMs) != WAIT_OBJECT_0) {
    TerminateProcess(info_.hProcess, 1);
    // TerminateProcess only starts the ending; this waits until the process is really gone.
    WaitForSingleObject(info_.hProcess, kReplyBoundMs);
  }
  // Null when the process was found by its file name, as only its process handle was opened then.
  if (info_.hThread != nullptr) CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool ProductProcess::HasExited() const noexcept { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }

bool ProductProcess::WaitForExit(std::chrono::milliseconds timeout) const noexcept {
  return WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

// STILL_ACTIVE is 259, an ordinary number that a program could also return, so HasExited is the
// surer test for the end.
DWORD ProductProcess::ExitCode() const noexcept {
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

void ProductProcess::Kill() noexcept {
  TerminateProcess(info_.hProcess, 9);
  WaitForSingleObject(info_.hProcess, kReplyBoundMs);
}

void ProductProcess::DropFiles(HWND window, const std::vector<std::wstring>& paths) const {
  PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(DropBlock(paths)), 0);
}

bool ProductProcess::DropFilesAndWait(HWND window, const std::vector<std::wstring>& paths,
                                      std::chrono::milliseconds timeout) const {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(DropBlock(paths)), 0, SMTO_NORMAL,
                             static_cast<UINT>(timeout.count()), &ignored) != 0;
}

// The result is an address in the program's process and must not be dereferenced here. For "C:\a"
// and "C:\bc" the names take 5 + 6 + 1 = 12 units, so the block is 20 + 24 = 44 bytes.
void* ProductProcess::DropBlock(const std::vector<std::wstring>& paths) const {
  // DROPFILES, then the paths, each ended by a zero, and one zero more.
  std::vector<wchar_t> names;
  for (const std::wstring& path : paths) names.insert(names.end(), path.c_str(), path.c_str() + path.size() + 1);
  names.push_back(L'\0');
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  std::vector<char> block(sizeof header + names.size() * sizeof(wchar_t));
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof header, names.data(), names.size() * sizeof(wchar_t));
  void* const remote = VirtualAllocEx(info_.hProcess, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr || !WriteProcessMemory(info_.hProcess, remote, block.data(), block.size(), nullptr)) {
    throw std::runtime_error("cannot hand the program a drop block");
  }
  return remote;
}

HWND ProductProcess::WaitForWindow(const std::wstring& caption, std::chrono::milliseconds timeout) const {
  CaptionSearch search{info_.dwProcessId, &caption, nullptr};
  WaitUntil(
      [&] {
        EnumWindows(&FindByCaption, reinterpret_cast<LPARAM>(&search));
        // The program's exit also ends the wait, so a crash at the start gives null at once
        // instead of after the full timeout.
        return search.Found != nullptr || HasExited();
      },
      timeout);
  return search.Found;
}

std::vector<HWND> ProductProcess::Dialogs() const {
  DialogSearch search{info_.dwProcessId, false, {}};
  EnumWindows(&CollectDialogs, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// Exit is not watched here: if the program ends without showing the dialog, the wait lasts its
// whole timeout.
HWND ProductProcess::WaitForDialog(bool (*isWanted)(HWND), std::chrono::milliseconds timeout) const {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (const HWND open : Dialogs()) {
          if (isWanted(open)) found = open;
        }
        return found != nullptr;
      },
      timeout);
  return found;
}

bool ProductProcess::HasDialogWindow() const {
  DialogSearch search{info_.dwProcessId, true, {}};
  EnumWindows(&CollectDialogs, reinterpret_cast<LPARAM>(&search));
  return !search.Found.empty();
}

std::vector<HWND> ThreadDialogs(DWORD thread) {
  std::vector<HWND> found;
  EnumThreadWindows(thread, &CollectVisibleDialogs, reinterpret_cast<LPARAM>(&found));
  return found;
}

bool IsFileDialog(HWND dialog) { return GetDlgItem(dialog, kFileNameComboId) != nullptr; }

bool IsMessageBox(HWND dialog) { return GetDlgItem(dialog, kMessageBoxTextId) != nullptr; }

bool IsIdle(const ProductProcess& process, HWND mainWindow) {
  DWORD_PTR ignored = 0;
  // The limit is short because a busy program is simply not idle yet; the caller can ask again.
  if (!SendMessageTimeoutW(mainWindow, WM_NULL, 0, 0, SMTO_NORMAL, 200, &ignored)) return false;
  const HWND firstControl = GetWindow(mainWindow, GW_CHILD);
  return !process.HasDialogWindow() && IsWindowEnabled(mainWindow) &&
         (firstControl == nullptr || IsWindowEnabled(firstControl));
}

void ConfirmFileDialog(HWND dialog, const std::wstring& path) {
  const HWND field = GetDlgItem(dialog, kFileNameComboId);
  DWORD_PTR ignored = 0;
  // Sent, not posted, so the path is in the field before OK is pressed. The system carries this
  // message's text across processes, which is why no memory in the program is needed, unlike for a
  // drop.
  SendMessageTimeoutW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()), SMTO_NORMAL, kReplyBoundMs,
                      &ignored);
  PressButton(dialog, IDOK);
}

void CancelDialog(HWND dialog) { PressButton(dialog, IDCANCEL); }

MessageBoxContent ReadMessageBox(HWND box) {
  return {WindowText(box), WindowText(GetDlgItem(box, kMessageBoxTextId))};
}

void PressButton(HWND box, int id) {
  // Builds the WM_COMMAND that a clicked button gives its parent. It is posted because the answer
  // may start a run or another modal dialog, and a sent message would return only after that.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

void PressOk(HWND box) { PressButton(box, IDOK); }

}  // namespace guidriver
