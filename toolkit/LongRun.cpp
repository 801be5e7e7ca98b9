#include "toolkit/LongRun.h"

#include <utility>

namespace toolkit {

namespace {

std::wstring WindowTextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The enabled controls in `parent`, those in a group box too.
void CollectEnabled(HWND parent, std::vector<HWND>& controls) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsWindowEnabled(child)) controls.push_back(child);
    CollectEnabled(child, controls);
  }
}

int Percent(std::int64_t done, std::int64_t total) noexcept {
  if (total <= 0 || done >= total) return 100;
  if (done <= 0) return 0;
  return static_cast<int>(done * 100 / total);
}

bool IsUserInput(UINT message) noexcept {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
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
  const HWND window = form.Handle();
  if (form.pending_ != TPending::Nothing || window == nullptr) throw TRunStopped{};
  // What may fail comes first, while nothing has changed.
  caption_ = WindowTextOf(window);
  CollectEnabled(window, disabled_);
  const HWND focus = GetFocus();
  if (focus != nullptr && IsChild(window, focus)) form.lastFocus_ = focus;
  outer_ = std::exchange(form.running_, TRunning::Run);
  // A disabled control that kept the focus would swallow the keyboard.
  if (GetActiveWindow() == window) SetFocus(window);
  for (const HWND control : disabled_) EnableWindow(control, FALSE);
  // WM_SETCURSOR keeps the hourglass; this covers the time until the mouse moves.
  cursor_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  taskbar_ = TTaskbarProgress(window);
  UpdateWindow(window);
  ProcessPendingMessages();
  if (Closing()) {
    End();
    throw TRunStopped{};
  }
  lastMessages_ = lastShown_ = clock_();
}

void TLongRun::End() noexcept {
  const HWND window = form_.Handle();
  taskbar_.Clear();
  if (window != nullptr) SetWindowTextW(window, caption_.c_str());
  for (const HWND control : disabled_) {
    if (IsWindow(control)) EnableWindow(control, TRUE);
  }
  form_.running_ = outer_;
  if (window != nullptr && GetActiveWindow() == window && (GetFocus() == window || GetFocus() == nullptr)) {
    form_.FocusControl();
  }
  SetCursor(cursor_);
  // A run outside any handler ends as a handler does.
  if (outer_ == TRunning::Nothing && window != nullptr) form_.Settle();
}

bool TLongRun::Closing() const noexcept {
  return form_.pending_ == TPending::Close || form_.pending_ == TPending::SessionEnd;
}

void TLongRun::Progress(std::int64_t done, std::int64_t total) {
  if (Closing()) throw TRunStopped{};
  const ULONGLONG now = clock_();
  if (now - lastMessages_ < kMessageIntervalMs) return;
  lastMessages_ = now;
  ShowProgress(done, total, now);
  ProcessPendingMessages();
  if (Closing()) throw TRunStopped{};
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

void TLongRun::ProcessPendingMessages() noexcept {
  // Every message of the thread, for every window of it, is dispatched as
  // the message loop would (COM's calls come through a hidden window, the
  // system moves and paints the form); sent ones are delivered inside
  // PeekMessage. Only input to the disabled controls is dropped; whatever
  // else would start a handler meets the gate.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      form_.KeepQuit(message.wParam);  // for after the run and its error box
      continue;
    }
    if (IsUserInput(message.message) && message.hwnd != nullptr && IsChild(form_.Handle(), message.hwnd)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace toolkit
