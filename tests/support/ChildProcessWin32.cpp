/*
 * Starts a second copy of the test program suspended, so that a process id exists without any of
 * its code running. The process handle is held from constructor to destructor, which keeps Windows
 * from giving the id to another process after End.
 */
#include <windows.h>

#include <stdexcept>
#include <string>

#include "tests/support/ChildProcess.h"

namespace testsupport {

std::uint32_t CurrentProcessId() noexcept { return GetCurrentProcessId(); }

ChildProcess::ChildProcess() {
  // The test program itself, never let run: it exists until it is ended.
  wchar_t self[MAX_PATH] = {};
  if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) throw std::runtime_error("no module path");
  // CreateProcessW may write into the command line, so it needs a mutable buffer.
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &info)) {
    throw std::runtime_error("cannot start a child process");
  }
  CloseHandle(info.hThread);
  handle_ = info.hProcess;
  id_ = info.dwProcessId;
}

ChildProcess::~ChildProcess() {
  End();
  CloseHandle(static_cast<HANDLE>(handle_));
}

void ChildProcess::End() noexcept {
  if (ended_) return;
  ended_ = true;
  TerminateProcess(static_cast<HANDLE>(handle_), 1);
  // TerminateProcess only requests the end; the wait is capped at ten seconds.
  WaitForSingleObject(static_cast<HANDLE>(handle_), 10000);
}

}  // namespace testsupport
