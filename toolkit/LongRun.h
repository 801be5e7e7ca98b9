#pragma once
// A long piece of work done on the form's own thread, one step at a time,
// while the form stays alive on screen: it can be moved, sized, minimised
// and closed, keeps painting and shows its progress; its controls take no
// input and the hourglass shows over it (TForm::BeginRun).

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>
#include <string>

#include "toolkit/Form.h"
#include "winapi/ComPtr.h"

namespace toolkit {

// The progress bar in a window's taskbar button (Windows 7 and later), for
// one window. Where the system has no ITaskbarList3 or the shell refuses it,
// the owner is empty and every call does nothing: progress in the taskbar is
// a courtesy, never a reason for a run to fail. Needs COM on this thread.
class TTaskbarProgress {
 public:
  TTaskbarProgress() noexcept = default;
  explicit TTaskbarProgress(HWND window) noexcept;
  TTaskbarProgress(TTaskbarProgress&&) noexcept = default;
  TTaskbarProgress& operator=(TTaskbarProgress&&) noexcept = default;

  bool Available() const noexcept { return taskbar_.Get() != nullptr; }
  // `done` of `total`; the bar appears with the first value.
  void SetValue(std::int64_t done, std::int64_t total) noexcept;
  // Takes the bar away.
  void Clear() noexcept;

 private:
  HWND window_ = nullptr;
  winapi::ComPtr<ITaskbarList3> taskbar_;
};

class TLongRun {
 public:
  // How often, at most, the work stops to let the window process messages,
  // and how often the caption and the taskbar show a new percentage.
  static constexpr ULONGLONG kMessageIntervalMs = 50;
  static constexpr ULONGLONG kProgressIntervalMs = 200;

  // Starts the run on `form` (TForm::BeginRun) and repaints it at once (a
  // dialog that has just closed leaves holes in it). A run asked to start
  // after a close or a quit was asked for throws TRunStopped and starts
  // nothing.
  explicit TLongRun(TForm& form);
  // Ends the run, however it ends: caption and taskbar as before the run,
  // the form as before (TForm::EndRun).
  ~TLongRun();
  TLongRun(const TLongRun&) = delete;
  TLongRun& operator=(const TLongRun&) = delete;

  // The work is `done` of `total` through (any unit; a total of 0 counts as
  // finished). Call it between two steps of the work, where stopping leaves
  // nothing half done, and often: it only reads a clock until the next
  // interval has come, then takes the window's messages. Throws TRunStopped
  // when a close of the form has been asked for.
  void Progress(std::int64_t done, std::int64_t total);

 private:
  void ShowProgress(std::int64_t done, std::int64_t total, ULONGLONG now);
  void ProcessPendingMessages() noexcept;

  TForm& form_;
  std::wstring caption_;
  TTaskbarProgress taskbar_;
  ULONGLONG lastMessages_ = 0;
  ULONGLONG lastShown_ = 0;
  int shownPercent_ = -1;
};

}  // namespace toolkit
