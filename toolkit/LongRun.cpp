#include "toolkit/LongRun.h"

#include <utility>

namespace toolkit {

namespace {

std::wstring WindowTextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

int Percent(std::int64_t done, std::int64_t total) noexcept {
  if (total <= 0 || done >= total) return 100;
  if (done <= 0) return 0;
  return static_cast<int>(done * 100 / total);
}

}  // namespace

TTaskbarProgress::TTaskbarProgress(HWND window) noexcept : window_(window) {
  // An object whose HrInit fails must not be used.
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, taskbar_.Put())) ||
      FAILED(taskbar_->HrInit())) {
    taskbar_.Reset();
  }
}

// Failures are not examined: the bar is only a hint.
void TTaskbarProgress::SetValue(std::int64_t done, std::int64_t total) noexcept {
  if (!Available() || total <= 0) return;
  const auto clamped = done < 0 ? 0 : (done > total ? total : done);
  taskbar_->SetProgressState(window_, TBPF_NORMAL);
  taskbar_->SetProgressValue(window_, static_cast<ULONGLONG>(clamped), static_cast<ULONGLONG>(total));
}

void TTaskbarProgress::Clear() noexcept {
  if (Available()) taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
}

TLongRun::TLongRun(TForm& form, TClock clock) : form_(form), clock_(std::move(clock)) {
  // What may fail comes first, while nothing has changed.
  caption_ = WindowTextOf(form.Handle());
  before_ = form.BeginRun();
  // WM_SETCURSOR keeps the hourglass; this covers the time until the mouse moves.
  cursor_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  taskbar_ = TTaskbarProgress(form.Handle());
  UpdateWindow(form.Handle());
  if (!form.TakeMessages()) {
    End();
    throw TRunStopped{};
  }
  lastMessages_ = lastShown_ = clock_();
}

void TLongRun::End() noexcept {
  taskbar_.Clear();
  if (form_.Handle() != nullptr) SetWindowTextW(form_.Handle(), caption_.c_str());
  SetCursor(cursor_);
  form_.EndRun(before_);
}

void TLongRun::Progress(std::int64_t done, std::int64_t total) {
  if (form_.Pending() != TPending::Nothing) throw TRunStopped{};
  const ULONGLONG now = clock_();
  if (now - lastMessages_ < kMessageIntervalMs) return;
  lastMessages_ = now;
  ShowProgress(done, total, now);
  if (!form_.TakeMessages()) throw TRunStopped{};
}

void TLongRun::ShowProgress(std::int64_t done, std::int64_t total, ULONGLONG now) {
  const int percent = Percent(done, total);
  if (percent == shownPercent_ || now - lastShown_ < kProgressIntervalMs) return;
  shownPercent_ = percent;
  lastShown_ = now;
  // The figure first, as Windows programs show it: a caption cut at its end,
  // and the taskbar button's label, still show it.
  const std::wstring caption = std::to_wstring(percent) + L"% - " + caption_;
  SetWindowTextW(form_.Handle(), caption.c_str());
  taskbar_.SetValue(done, total);
}

}  // namespace toolkit
