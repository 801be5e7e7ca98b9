#pragma once
// The progress bar in a window's taskbar button (Windows 7 and later).

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>

#include "winapi/ComPtr.h"

namespace toolkit {

// Owns the shell's taskbar object for one window. Where the system has no
// ITaskbarList3 (before Windows 7, Wine 8) or the shell refuses it, the
// owner is empty and every call does nothing: progress in the taskbar is a
// courtesy, never a reason for a run to fail. Needs COM on this thread.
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

}  // namespace toolkit
