#include "toolkit/Form.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "errors/Error.h"
#include "toolkit/Application.h"
#include "winapi/SystemText.h"

namespace toolkit {

namespace {

// Right after the failed call, before anything else sets the last error.
[[noreturn]] void ThrowWindowCreationError() {
  throw errors::WindowCreationError(winapi::SystemText(GetLastError()));
}

void RegisterFormClass(HINSTANCE instance, const wchar_t* className, WNDPROC windowProc) {
  WNDCLASSEXW windowClass{};
  if (GetClassInfoExW(instance, className, &windowClass)) return;
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = className;
  if (RegisterClassExW(&windowClass) == 0) ThrowWindowCreationError();
}

int SystemDpi() noexcept {
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) return 96;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

HFONT CreateDesignFont(const TFont& font, int height) {
  // A negative height asks for the character height, not the cell height.
  return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, font.Charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     font.Face.c_str());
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

}  // namespace

TForm::TForm(TApplication& application, const TFormDesign& design)
    : application_(application),
      dpi_(SystemDpi()),
      font_(CreateDesignFont(design.Font, Scaled(design.Font.Height))) {
  RegisterFormClass(application.Instance(), design.ClassName, &TForm::WindowProc);
  // WM_NCCREATE stores `this` on the window; window_ is set from there too, so
  // messages sent during creation already find their form.
  if (CreateWindowExW(0, design.ClassName, design.Caption.c_str(), WS_OVERLAPPEDWINDOW, design.Bounds.Left,
                      design.Bounds.Top, Scaled(design.Bounds.Width), Scaled(design.Bounds.Height), nullptr,
                      nullptr, application.Instance(), this) == nullptr) {
    ThrowWindowCreationError();
  }
  if (application.LargeIcon() != nullptr) {
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(application.LargeIcon()));
  }
  if (application.SmallIcon() != nullptr) {
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(application.SmallIcon()));
  }
  application.FormCreated(*this);
}

TForm::~TForm() {
  application_.FormDestroyed(*this);
  window_.reset();
}

void TForm::Show() {
  ShowWindow(Handle(), SW_SHOWNORMAL);
  UpdateWindow(Handle());
  if (const HWND first = GetNextDlgTabItem(Handle(), nullptr, FALSE); first != nullptr) SetFocus(first);
  if (OnShown) PostMessageW(Handle(), kShownMessage, 0, 0);
}

void TForm::AcceptFiles(std::function<void(const std::vector<std::wstring>&)> onDrop) {
  onDrop_ = std::move(onDrop);
  DragAcceptFiles(Handle(), onDrop_ ? TRUE : FALSE);
}

bool TForm::RunHandler(const std::function<void()>& handler) noexcept {
  if (handlerRunning_ || inLongRun_ || !MayGoOn() || Handle() == nullptr) return false;
  handlerRunning_ = true;
  try {
    handler();
  } catch (const TRunStopped&) {
    // The user closed the window: nothing to say.
  } catch (...) {
    application_.HandleException();
  }
  handlerRunning_ = false;
  // Closed as any close is, now that nothing of the handler is left.
  if (closeRequested_) PostMessageW(Handle(), WM_CLOSE, 0, 0);
  if (quitDeferred_) {
    quitDeferred_ = false;
    PostQuitMessage(quitCode_);
  }
  // The start was refused (a click came first): it is tried again now.
  if (OnShown && MayGoOn()) PostMessageW(Handle(), kShownMessage, 0, 0);
  return true;
}

void TForm::DeferQuit(int exitCode) noexcept {
  quitDeferred_ = true;
  quitCode_ = exitCode;
}

void TForm::BeginRun() {
  const HWND window = Handle();
  const HWND focus = GetFocus();
  runFocus_ = focus != nullptr && IsChild(window, focus) ? focus : nullptr;
  inLongRun_ = true;
  // The focus leaves the controls before they are disabled: a disabled
  // window that keeps it would swallow the keyboard, Alt+F4 included.
  if (GetActiveWindow() == window) SetFocus(window);
  disabledByRun_.clear();
  for (TControl* control : controls_) {
    if (IsWindowEnabled(control->Handle())) {
      EnableWindow(control->Handle(), FALSE);
      disabledByRun_.push_back(control->Handle());
    }
  }
  // WM_SETCURSOR keeps the hourglass from here on; this covers the time
  // until the mouse next moves.
  cursorBeforeRun_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void TForm::EndRun() noexcept {
  const HWND window = Handle();
  inLongRun_ = false;
  for (const HWND control : disabledByRun_) {
    if (IsWindow(control)) EnableWindow(control, TRUE);
  }
  disabledByRun_.clear();
  if (window != nullptr && GetActiveWindow() == window && (GetFocus() == window || GetFocus() == nullptr) &&
      runFocus_ != nullptr && IsWindow(runFocus_) && IsChild(window, runFocus_)) {
    SetFocus(runFocus_);
  }
  SetCursor(cursorBeforeRun_);
}

bool TForm::Confirm(const std::wstring& question) noexcept {
  const int answer =
      MessageBoxW(Handle(), question.c_str(), application_.Title().c_str(), MB_OKCANCEL | MB_ICONWARNING);
  return answer == IDOK && MayGoOn();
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
      // lParam is the control that was clicked; menus and accelerators have none.
      if (HIWORD(wParam) != BN_CLICKED || lParam == 0) break;
      for (TControl* control : controls_) {
        if (control->window_ != reinterpret_cast<HWND>(lParam)) continue;
        RunHandler([control] { control->Clicked(); });
        break;
      }
      return 0;
    case kShownMessage:
      // The start runs once: taken as it starts, kept if the gate refuses it.
      if (OnShown) {
        std::function<void()> start = std::exchange(OnShown, nullptr);
        if (!RunHandler(start) && MayGoOn()) OnShown = std::move(start);
      }
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_CLOSE:
      // Every way of closing ends here (the close button, Alt+F4, the system
      // menu and the taskbar through SC_CLOSE, other programs). Destroying
      // the form under a running handler would pull it from under the run:
      // the handler is asked to stop, and the gate closes the form after it.
      if (handlerRunning_) {
        closeRequested_ = true;
        return 0;
      }
      break;
    case WM_ENDSESSION:
      // The session ends and the process with it, perhaps before this
      // returns. A run is between two shortcuts here, with nothing half
      // saved; it is asked to stop in case there is time.
      if (wParam != FALSE) sessionEnding_ = true;
      if (wParam != FALSE && handlerRunning_) closeRequested_ = true;
      return 0;
    case WM_SETCURSOR:
      // During a run every part of the form, frame and controls included,
      // shows the hourglass: the disabled controls leave the question to the
      // form, and the class cursor would undo a SetCursor made once.
      if (!inLongRun_) break;
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      return TRUE;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_GETFONT:
      // The font the controls were given: a plain window keeps none itself.
      return reinterpret_cast<LRESULT>(font_.get());
    case WM_DESTROY:
      if (application_.MainForm() == this) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      // The system has destroyed every child with the form. `window` itself:
      // when the destruction started in ~TForm, window_ is empty already.
      for (TControl* control : controls_) control->window_ = nullptr;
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

void TForm::OnActivate(bool active) noexcept {
  // A plain window forgets its focused control when it loses activation;
  // dialogs keep it, and this form behaves like one. During a run the focus
  // stays on the form, and it never goes to a control that is disabled.
  const HWND window = Handle();
  if (!active) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window, focus)) lastFocus_ = focus;
    return;
  }
  if (inLongRun_) {
    SetFocus(window);
  } else if (lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(window, lastFocus_) &&
             IsWindowEnabled(lastFocus_)) {
    SetFocus(lastFocus_);
  } else if (const HWND first = GetNextDlgTabItem(window, nullptr, FALSE); first != nullptr) {
    SetFocus(first);
  }
}

void TForm::OnDropFiles(HDROP drop) noexcept {
  std::vector<std::wstring> paths;
  try {
    if (onDrop_) paths = DroppedPaths(drop);
  } catch (...) {
    paths.clear();  // out of memory for the names: as if nothing was dropped
  }
  DragFinish(drop);
  if (!paths.empty()) RunHandler([this, &paths] { onDrop_(paths); });
}

TControl::TControl(TForm& form, HWND parent, std::wstring_view caption, DWORD style, DWORD extendedStyle,
                   TBounds bounds)
    : form_(form) {
  const std::wstring text(caption);
  // Every control is one of the system's buttons: push button, group box, radio button.
  const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + form.controls_.size()));
  window_ = CreateWindowExW(extendedStyle, WC_BUTTONW, text.c_str(), WS_CHILD | WS_VISIBLE | style,
                            form.Scaled(bounds.Left), form.Scaled(bounds.Top), form.Scaled(bounds.Width),
                            form.Scaled(bounds.Height), parent, id, form.Application().Instance(), nullptr);
  if (window_ == nullptr) ThrowWindowCreationError();
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font()), FALSE);
  form.controls_.push_back(this);
}

TControl::~TControl() {
  auto& controls = form_.controls_;
  controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
}

TButton::TButton(TForm& parent, TBounds bounds, std::wstring_view caption)
    : TControl(parent, parent.Handle(), caption, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0, bounds) {}

TGroupBox::TGroupBox(TForm& parent, TBounds bounds, std::wstring_view caption)
    : TControl(parent, parent.Handle(), caption, WS_GROUP | BS_GROUPBOX, WS_EX_CONTROLPARENT, bounds) {}

TRadioButton::TRadioButton(TGroupBox& parent, TBounds bounds, std::wstring_view caption, Position position)
    : TControl(parent.Form(), parent.Handle(), caption,
               BS_AUTORADIOBUTTON | (position == Position::FirstOfGroup ? WS_GROUP | WS_TABSTOP : 0u), 0, bounds) {}

}  // namespace toolkit
