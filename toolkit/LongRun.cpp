#include "toolkit/LongRun.h"

#include "toolkit/Form.h"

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

// The messages a run lets through while it works: painting and the timers
// the controls draw with. They run no code of ours beyond drawing.
bool PaintsOrDraws(UINT message) noexcept {
  constexpr UINT kSystemTimer = 0x0118;  // caret blinking and similar system timers
  switch (message) {
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_SYNCPAINT:
    case WM_TIMER:
    case kSystemTimer:
      return true;
    default:
      return false;
  }
}

}  // namespace

TLongRun::TLongRun(TForm& form) : form_(form), caption_(WindowTextOf(form.Handle())) {
  const HWND window = form.Handle();
  if (const HWND focus = GetFocus(); focus != nullptr && IsChild(window, focus)) focus_ = focus;
  form.inLongRun_ = true;
  // A disabled form gets no mouse or keyboard input, nor do its controls.
  EnableWindow(window, FALSE);
  // The form's WM_SETCURSOR keeps it from here on; this covers the time until
  // the mouse next moves.
  previousCursor_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  taskbar_ = TTaskbarProgress(window);
  UpdateWindow(window);
  ProcessPendingMessages();
  lastMessages_ = lastShown_ = GetTickCount64();
}

TLongRun::~TLongRun() {
  const HWND window = form_.Handle();
  taskbar_.Clear();
  SetWindowTextW(window, caption_.c_str());
  form_.inLongRun_ = false;
  EnableWindow(window, TRUE);
  // Disabling took the focus away from the control that had it.
  if (GetActiveWindow() == window && GetFocus() == nullptr && focus_ != nullptr && IsWindow(focus_) &&
      IsChild(window, focus_)) {
    SetFocus(focus_);
  }
  SetCursor(previousCursor_);
  if (quitDeferred_) PostQuitMessage(quitCode_);
}

void TLongRun::Progress(std::int64_t done, std::int64_t total) {
  const ULONGLONG now = GetTickCount64();
  if (now - lastMessages_ < kMessageIntervalMs) return;
  lastMessages_ = now;
  ShowProgress(done, total, now);
  ProcessPendingMessages();
}

void TLongRun::ShowProgress(std::int64_t done, std::int64_t total, ULONGLONG now) {
  const int percent = Percent(done, total);
  if (percent == shownPercent_ || now - lastShown_ < kProgressIntervalMs) return;
  shownPercent_ = percent;
  lastShown_ = now;
  const std::wstring caption = caption_ + L" - " + std::to_wstring(percent) + L"%";
  SetWindowTextW(form_.Handle(), caption.c_str());
  taskbar_.SetValue(done, total);
}

void TLongRun::ProcessPendingMessages() noexcept {
  // Taking every message off the queue is what keeps the system from calling
  // the window hung; sent messages (moving, sizing, WM_GETTEXT from other
  // programs) are delivered inside PeekMessage itself. Posted input, clicks
  // and close requests are dropped: they would act on a form in the middle
  // of a run, and after it they would come too late to mean anything.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quitDeferred_ = true;
      quitCode_ = static_cast<int>(message.wParam);
      continue;
    }
    if (PaintsOrDraws(message.message)) DispatchMessageW(&message);
  }
}

}  // namespace toolkit
