#include "toolkit/LongRun.h"

#include "toolkit/Application.h"
#include "toolkit/Controls.h"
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

bool IsUserInput(UINT message) noexcept {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

}  // namespace

TLongRun::TLongRun(TForm& form) : form_(form), caption_(WindowTextOf(form.Handle())) {
  const HWND window = form.Handle();
  if (const HWND focus = GetFocus(); focus != nullptr && IsChild(window, focus)) focus_ = focus;
  form.inLongRun_ = true;
  // The focus leaves the controls before they are disabled: a disabled
  // window that keeps it would swallow the keyboard, Alt+F4 included.
  if (GetActiveWindow() == window) SetFocus(window);
  for (TWinControl* control : form.controls_) {
    const HWND handle = control->Handle();
    if (handle != nullptr && IsWindowEnabled(handle)) {
      EnableWindow(handle, FALSE);
      disabled_.push_back(handle);
    }
  }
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
  if (window != nullptr) SetWindowTextW(window, caption_.c_str());
  form_.inLongRun_ = false;
  for (const HWND control : disabled_) {
    if (IsWindow(control)) EnableWindow(control, TRUE);
  }
  if (window != nullptr && GetActiveWindow() == window && (GetFocus() == window || GetFocus() == nullptr) &&
      focus_ != nullptr && IsWindow(focus_) && IsChild(window, focus_)) {
    SetFocus(focus_);
  }
  SetCursor(previousCursor_);
}

void TLongRun::Progress(std::int64_t done, std::int64_t total) {
  const ULONGLONG now = GetTickCount64();
  if (now - lastMessages_ < kMessageIntervalMs) return;
  lastMessages_ = now;
  ShowProgress(done, total, now);
  ProcessPendingMessages();
  if (form_.CloseRequested()) throw TRunStopped{};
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

bool TLongRun::IsInputToAControl(const MSG& message) const noexcept {
  return IsUserInput(message.message) && message.hwnd != nullptr && IsChild(form_.Handle(), message.hwnd);
}

void TLongRun::ProcessPendingMessages() noexcept {
  // Every message of the thread is taken and dispatched as the message loop
  // would, for every window of the thread: COM delivers calls into this
  // apartment through a hidden window of its own, the system moves, sizes
  // and paints the form, other programs ask it things. Sent messages are
  // delivered inside PeekMessage itself. Only the user's keyboard and mouse
  // input to the controls is dropped (they are disabled, so that is what was
  // posted before the run began); the form's own handlers guard themselves
  // during a run: no second run, no drop, a close request ends the run.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Kept for after the run and the error box it may end with.
      form_.Application().DeferQuit(static_cast<int>(message.wParam));
      continue;
    }
    if (IsInputToAControl(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace toolkit
