#pragma once
// A long piece of work on the form's own thread, one step at a time, while
// the form stays alive on screen: it can be moved, sized, minimised and
// closed, keeps painting and shows its progress; its controls take no input.

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/Form.h"
#include "winapi/ComPtr.h"

namespace toolkit {

// The progress bar in a window's taskbar button; empty, doing nothing, where
// the shell has none or refuses it: never a reason for a run to fail.
class TTaskbarProgress {
 public:
  TTaskbarProgress() noexcept = default;
  explicit TTaskbarProgress(HWND window) noexcept;
  TTaskbarProgress(TTaskbarProgress&&) noexcept = default;
  TTaskbarProgress& operator=(TTaskbarProgress&&) noexcept = default;

  bool Available() const noexcept { return taskbar_.Get() != nullptr; }
  // `done` of `total`; the bar appears with the first value.
  void SetValue(std::int64_t done, std::int64_t total) noexcept;
  void Clear() noexcept;

 private:
  HWND window_ = nullptr;
  winapi::ComPtr<ITaskbarList3> taskbar_;
};

class TLongRun {
 public:
  // How often, at most, the run takes the window's messages, and shows a
  // new percentage in the caption and the taskbar.
  static constexpr ULONGLONG kMessageIntervalMs = 50;
  static constexpr ULONGLONG kProgressIntervalMs = 200;
  using TClock = std::function<ULONGLONG()>;  // milliseconds

  // Starts the run: the form begins it (TForm::BeginRun), the hourglass
  // shows, the form repaints (a dialog just closed leaves holes) and takes
  // the waiting messages. With a close or quit known before, or one among
  // them, it throws TRunStopped, the form as it was.
  TLongRun(TForm& form, TClock clock);
  // Caption, taskbar, controls, focus and cursor as before the run.
  ~TLongRun() { End(); }
  TLongRun(const TLongRun&) = delete;
  TLongRun& operator=(const TLongRun&) = delete;

  // `done` of `total` (a total of 0 counts as finished). Call it between two
  // steps of the work, where stopping leaves nothing half done, and often:
  // it reads the clock until the next interval, then takes the messages.
  // Throws TRunStopped once a close or quit is known.
  void Progress(std::int64_t done, std::int64_t total);

 private:
  void End() noexcept;
  void ShowProgress(std::int64_t done, std::int64_t total, ULONGLONG now);

  TForm& form_;
  TClock clock_;
  std::wstring caption_;
  TRunning before_ = TRunning::Nothing;  // handed back to the form at the end
  HCURSOR cursor_ = nullptr;
  TTaskbarProgress taskbar_;
  ULONGLONG lastMessages_ = 0;
  ULONGLONG lastShown_ = 0;
  int shownPercent_ = -1;
};

}  // namespace toolkit
