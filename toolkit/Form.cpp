#include "toolkit/Form.h"

#include <commctrl.h>

#include <utility>

#include "errors/Error.h"
#include "winapi/SystemText.h"

namespace toolkit {

namespace {

// Right after the failed call, before anything else sets the last error.
[[noreturn]] void ThrowWindowCreationError() {
  throw errors::WindowCreationError(winapi::SystemText(GetLastError()));
}

int SystemDpi() noexcept {
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) return 96;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

HICON LoadIconOfSize(HINSTANCE instance, int id, int widthMetric, int heightMetric) {
  if (id == 0) return nullptr;
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, GetSystemMetrics(widthMetric),
                                       GetSystemMetrics(heightMetric), 0));
}

std::vector<std::wstring> DroppedPaths(HDROP drop) {
  std::vector<std::wstring> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

// A control that takes no input (disabled, or its form is, under a box or a
// run) takes no BM_CLICK or BM_SETCHECK from other programs either.
LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if ((message == BM_CLICK || message == BM_SETCHECK) &&
      (!IsWindowEnabled(control) || !IsWindowEnabled(GetAncestor(control, GA_ROOT)))) {
    return 0;
  }
  return DefSubclassProc(control, message, wParam, lParam);
}

BOOL CALLBACK EnableControl(HWND control, LPARAM enable) {
  EnableWindow(control, static_cast<BOOL>(enable));
  return TRUE;
}

bool IsUserInput(UINT message) noexcept {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

}  // namespace

TForm::TForm(HINSTANCE instance, const TFormDesign& design)
    : instance_(instance),
      title_(design.Title),
      dpi_(SystemDpi()),
      // A negative height asks for the character height, not the cell's.
      font_(CreateFontW(-Scaled(design.FontHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, design.FontCharset,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        design.FontFace.c_str())),
      largeIcon_(LoadIconOfSize(instance, design.IconId, SM_CXICON, SM_CYICON)),
      smallIcon_(LoadIconOfSize(instance, design.IconId, SM_CXSMICON, SM_CYSMICON)) {
  // The version 6 controls the manifest asks for; without them, those of
  // version 5, which draw without visual styles.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW windowClass{};
  if (!GetClassInfoExW(instance, design.ClassName, &windowClass)) {
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &TForm::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = design.ClassName;
    if (RegisterClassExW(&windowClass) == 0) ThrowWindowCreationError();
  }
  // WM_NCCREATE sets window_, so that messages sent during creation find the form.
  if (CreateWindowExW(0, design.ClassName, design.Caption.c_str(), WS_OVERLAPPEDWINDOW, design.Bounds.Left,
                      design.Bounds.Top, Scaled(design.Bounds.Width), Scaled(design.Bounds.Height), nullptr, nullptr,
                      instance, this) == nullptr) {
    ThrowWindowCreationError();
  }
  if (largeIcon_) SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(largeIcon_.get()));
  if (smallIcon_) SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
  DragAcceptFiles(Handle(), TRUE);
}

HWND TForm::AddControl(int id, HWND parent, const wchar_t* className, const wchar_t* caption, DWORD style,
                       DWORD extendedStyle, TBounds bounds) {
  const HWND control =
      CreateWindowExW(extendedStyle, className, caption, WS_CHILD | WS_VISIBLE | style, Scaled(bounds.Left),
                      Scaled(bounds.Top), Scaled(bounds.Width), Scaled(bounds.Height), parent ? parent : Handle(),
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (control == nullptr) ThrowWindowCreationError();
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  SetWindowSubclass(control, &ControlProc, 0, 0);
  return control;
}

void TForm::Show() {
  ShowWindow(Handle(), SW_SHOWNORMAL);
  UpdateWindow(Handle());
  FocusControl();
  if (OnShown) PostMessageW(Handle(), kShownMessage, 0, 0);
}

int TForm::Run() {
  Show();
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (Handle() != nullptr && IsDialogMessageW(Handle(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 1;
}

// The one answer to "may this start?": a handler when nothing runs, a run
// also inside a handler; nothing once a close or quit is known.
bool TForm::MayStart(TRunning what) const noexcept {
  if (pending_ != TPending::Nothing || Handle() == nullptr) return false;
  return running_ == TRunning::Nothing || (what == TRunning::Run && running_ == TRunning::Handler);
}

bool TForm::RunHandler(const std::function<void()>& handler) noexcept {
  if (!MayStart(TRunning::Handler)) return false;
  running_ = TRunning::Handler;
  try {
    handler();
  } catch (const TRunStopped&) {
    // A close or quit: nothing to say.
  } catch (...) {
    ShowError();
  }
  Settle();
  return true;
}

// Once nothing runs: the pending close or quit as any close or quit, else a
// start that was refused.
void TForm::Settle() noexcept {
  running_ = TRunning::Nothing;
  if (pending_ == TPending::Quit) {
    PostQuitMessage(exitCode_);
  } else if (pending_ != TPending::Nothing) {
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
  } else if (OnShown) {
    PostMessageW(Handle(), kShownMessage, 0, 0);
  }
}

int TForm::Ask(const std::wstring& text, UINT flags) noexcept {
  const int answer = MessageBoxW(Handle(), text.c_str(), title_.c_str(), flags);
  return GoesOn() ? answer : 0;
}

// Looked for only when something was posted: PeekMessage would also answer
// what other programs sent, and between two steps the program answers none.
bool TForm::GoesOn() noexcept {
  MSG quit;
  if ((HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) != 0 &&
      PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    KeepQuit(quit.wParam);
  }
  return pending_ == TPending::Nothing;
}

// A quit is a close with an exit code; at the end of the session there is
// still no time for a box.
void TForm::KeepQuit(WPARAM exitCode) noexcept {
  exitCode_ = static_cast<int>(exitCode);
  if (pending_ != TPending::SessionEnd) pending_ = TPending::Quit;
}

TRunning TForm::BeginRun() {
  if (!MayStart(TRunning::Run)) throw TRunStopped{};
  const HWND window = Handle();
  const HWND focus = GetFocus();
  if (focus != nullptr && IsChild(window, focus)) lastFocus_ = focus;
  const TRunning before = std::exchange(running_, TRunning::Run);
  // A disabled control that kept the focus would swallow the keyboard.
  if (GetActiveWindow() == window) SetFocus(window);
  EnableControls(false);
  return before;
}

void TForm::EndRun(TRunning before) noexcept {
  running_ = before;
  const HWND window = Handle();
  if (window == nullptr) return;
  EnableControls(true);
  if (GetActiveWindow() == window && (GetFocus() == window || GetFocus() == nullptr)) FocusControl();
  // A run outside any handler ends as a handler does.
  if (before == TRunning::Nothing) Settle();
}

// Outside a run every control of the form takes input: none stays disabled.
void TForm::EnableControls(bool enabled) noexcept {
  EnumChildWindows(Handle(), &EnableControl, enabled);
}

bool TForm::TakeMessages() noexcept {
  // Every message of the thread, for every window of it, is dispatched as
  // the message loop would (COM's calls come through a hidden window, the
  // system moves and paints the form); sent ones are delivered inside
  // PeekMessage. Only input to the disabled controls is dropped; whatever
  // else would start a handler meets the gate.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      KeepQuit(message.wParam);  // the run stops, and the program ends after it
      continue;
    }
    if (IsUserInput(message.message) && message.hwnd != nullptr && IsChild(Handle(), message.hwnd)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return pending_ == TPending::Nothing;
}

// Where a dialog puts the focus as it is activated: on the control that had
// it, else on the first tab stop.
void TForm::FocusControl() noexcept {
  const HWND window = Handle();
  if (lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(window, lastFocus_) && IsWindowEnabled(lastFocus_)) {
    SetFocus(lastFocus_);
  } else if (const HWND first = GetNextDlgTabItem(window, nullptr, FALSE); first != nullptr) {
    SetFocus(first);
  }
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->window_.reset(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return form->HandleMessage(message, wParam, lParam);
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = window_.get();
  switch (message) {
    case WM_COMMAND:
      // From a control; menus and accelerators have none.
      if (HIWORD(wParam) == BN_CLICKED && lParam != 0 && OnCommand) {
        RunHandler([this, id = LOWORD(wParam)] { OnCommand(id); });
      }
      return 0;
    case kShownMessage:
      // Taken as it starts, kept if the gate refuses it: it runs once.
      if (OnShown) {
        std::function<void()> start = std::exchange(OnShown, nullptr);
        if (!RunHandler(start) && pending_ == TPending::Nothing) OnShown = std::move(start);
      }
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_CLOSE:
      // Every way of closing ends here. Whatever runs is asked to stop
      // first, and the form closes after it.
      if (running_ == TRunning::Nothing) break;
      if (pending_ == TPending::Nothing) pending_ = TPending::Close;
      return 0;
    case WM_ENDSESSION:
      // The process may end before this returns; whatever runs is asked to
      // stop in case there is time. When nothing runs, nothing is to stop.
      if (wParam != FALSE && running_ != TRunning::Nothing) pending_ = TPending::SessionEnd;
      return 0;
    case WM_SETCURSOR:
      // During a run the whole form shows the hourglass, disabled controls
      // and frame included; the class cursor would undo a single SetCursor.
      if (running_ != TRunning::Run) break;
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      return TRUE;
    case WM_ACTIVATE:
      // A plain window forgets its focused control when it is deactivated;
      // this one behaves as a dialog. During a run the focus stays on the form.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) lastFocus_ = focus;
      } else if (running_ == TRunning::Run) {
        SetFocus(window);
      } else {
        FocusControl();
      }
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_.get());
    case WM_DESTROY:
      // A quit posted but not yet taken keeps its exit code: a second
      // PostQuitMessage would replace it.
      (void)GoesOn();
      PostQuitMessage(exitCode_);
      return 0;
    case WM_NCDESTROY: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      // When the destruction started in ~TForm, window_ is empty already.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      (void)window_.release();
      lastFocus_ = nullptr;
      return result;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void TForm::OnDropFiles(HDROP drop) noexcept {
  std::vector<std::wstring> paths;
  try {
    if (OnDrop) paths = DroppedPaths(drop);
  } catch (...) {
    paths.clear();  // out of memory for the names: as if nothing was dropped
  }
  DragFinish(drop);
  if (!paths.empty()) RunHandler([this, &paths] { OnDrop(paths); });
}

int RunProgram(const std::function<std::unique_ptr<TForm>()>& makeForm,
               const std::function<TBoxText()>& startError) noexcept {
  try {
    return makeForm()->Run();
  } catch (...) {
    try {
      const TBoxText box = startError();
      // A form destroyed as it was made posted a quit, on which the box's
      // loop would end before the box shows.
      MSG quit;
      while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
      }
      MessageBoxW(nullptr, box.Text.c_str(), box.Title.c_str(), MB_OK | MB_ICONSTOP);
    } catch (...) {
      // Out of memory for the text: nothing sensible is left to show.
    }
    return 1;
  }
}

}  // namespace toolkit
