#include "toolkit/LongRun.h"

namespace toolkit {

namespace {

TForm& Started(TForm& form) {
  if (!form.MayGoOn()) throw TRunStopped{};
  return form;
}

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

TLongRun::TLongRun(TForm& form) : form_(Started(form)), caption_(WindowTextOf(form.Handle())) {
  form.BeginRun();
  taskbar_ = TTaskbarProgress(form.Handle());
  UpdateWindow(form.Handle());
  ProcessPendingMessages();
  lastMessages_ = lastShown_ = GetTickCount64();
}

TLongRun::~TLongRun() {
  taskbar_.Clear();
  if (form_.Handle() != nullptr) SetWindowTextW(form_.Handle(), caption_.c_str());
  form_.EndRun();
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
  // The figure first, as Windows programs show progress: a caption cut at
  // its end, and the taskbar button's label, still show it.
  const std::wstring caption = std::to_wstring(percent) + L"% - " + caption_;
  SetWindowTextW(form_.Handle(), caption.c_str());
  taskbar_.SetValue(done, total);
}

void TLongRun::ProcessPendingMessages() noexcept {
  // Every message of the thread is taken and dispatched as the message loop
  // would, for every window of the thread: COM delivers calls into this
  // apartment through a hidden window of its own, the system moves, sizes
  // and paints the form, other programs ask it things. Sent messages are
  // delivered inside PeekMessage itself. Only the user's keyboard and mouse
  // input to the controls is dropped (they are disabled, so that is what was
  // posted before the run began); whatever else would start a handler meets
  // the form's gate, and a close request ends the run at its next step.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Kept for after the run and the error box it may end with.
      form_.DeferQuit(static_cast<int>(message.wParam));
      continue;
    }
    if (IsUserInput(message.message) && message.hwnd != nullptr && IsChild(form_.Handle(), message.hwnd)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace toolkit
