#include "toolkit/TaskbarProgress.h"

namespace toolkit {

TTaskbarProgress::TTaskbarProgress(HWND window) noexcept : window_(window) {
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, taskbar_.Put()))) {
    taskbar_.Reset();
    return;
  }
  // An object whose HrInit fails must not be used.
  if (FAILED(taskbar_->HrInit())) taskbar_.Reset();
}

void TTaskbarProgress::SetValue(std::int64_t done, std::int64_t total) noexcept {
  if (!Available() || total <= 0) return;
  const auto clamped = done < 0 ? 0 : (done > total ? total : done);
  // Failures are not examined: the bar is only a hint to the user.
  taskbar_->SetProgressState(window_, TBPF_NORMAL);
  taskbar_->SetProgressValue(window_, static_cast<ULONGLONG>(clamped), static_cast<ULONGLONG>(total));
}

void TTaskbarProgress::Clear() noexcept {
  if (!Available()) return;
  taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);  // not examined, as above
}

}  // namespace toolkit
