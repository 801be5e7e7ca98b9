#include "toolkit/Form.h"

#include <algorithm>
#include <system_error>

#include "toolkit/Application.h"
#include "toolkit/Controls.h"
#include "toolkit/LongRun.h"

namespace toolkit {

TScaling TScaling::System() noexcept {
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) return TScaling(96);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return TScaling(dpi > 0 ? dpi : 96);
}

namespace {

// Posted by Show: it arrives after the window's first painting.
constexpr UINT kShownMessage = WM_APP + 1;

void RegisterFormClass(HINSTANCE instance, const wchar_t* className, LRESULT(CALLBACK* windowProc)(HWND, UINT, WPARAM, LPARAM)) {
  WNDCLASSEXW windowClass{};
  if (GetClassInfoExW(instance, className, &windowClass)) return;
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = className;
  if (RegisterClassExW(&windowClass) == 0) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "RegisterClassEx");
  }
}

HFONT CreateDesignFont(const TFont& font, const TScaling& scaling) {
  // A negative height asks for the character height, not the cell height.
  return CreateFontW(-scaling(font.Height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, font.Charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     font.Face.c_str());
}

}  // namespace

TForm::TForm(TApplication& application, const TFormDesign& design)
    : application_(application),
      scaling_(TScaling::System()),
      font_(CreateDesignFont(design.Font, scaling_)) {
  RegisterFormClass(application.Instance(), design.ClassName, &TForm::WindowProc);
  // WM_NCCREATE stores `this` on the window; window_ is set from there too, so
  // messages sent during creation already find their form.
  const HWND window = CreateWindowExW(0, design.ClassName, design.Caption.c_str(), WS_OVERLAPPEDWINDOW,
                                      design.Bounds.Left, design.Bounds.Top, scaling_(design.Bounds.Width),
                                      scaling_(design.Bounds.Height), nullptr, nullptr, application.Instance(), this);
  if (window == nullptr) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateWindowEx");
  }
  if (application.LargeIcon() != nullptr) {
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(application.LargeIcon()));
  }
  if (application.SmallIcon() != nullptr) {
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(application.SmallIcon()));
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

int TForm::AddControl(TWinControl& control) {
  controls_.push_back(&control);
  return nextControlId_++;
}

void TForm::RemoveControl(TWinControl& control) noexcept {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
}

TWinControl* TForm::FindControl(int id) const noexcept {
  for (TWinControl* control : controls_) {
    if (control->id_ == id) return control;
  }
  return nullptr;
}

void TForm::RunHandler(const std::function<void()>& handler) noexcept {
  ++handlersRunning_;
  try {
    handler();
  } catch (const TRunStopped&) {
    // The user closed the window during a run: nothing to say.
  } catch (...) {
    application_.HandleException();
  }
  if (--handlersRunning_ > 0) return;
  if (closeRequested_) {
    closeRequested_ = false;
    // Closed as any close is, now that nothing of the handler is left.
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
  }
  application_.PostDeferredQuit();
}

void TForm::DispatchClick(TWinControl& control) noexcept {
  RunHandler([&control] { control.Clicked(); });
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
      // A click sent to a control during a run (BM_CLICK reaches a disabled
      // button under Wine) must not start a second one.
      if (inLongRun_) return 0;
      // lParam is the control for notifications; menus and accelerators have none here.
      if (lParam != 0) {
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
      }
      break;
    case WM_GETFONT:
      // The font the controls were given: a plain window keeps none itself.
      return reinterpret_cast<LRESULT>(font_.get());
    case WM_SETCURSOR:
      return OnSetCursor(wParam, lParam);
    case WM_CLOSE:
      // Every way of closing ends here (the close button, Alt+F4, the system
      // menu and the taskbar through SC_CLOSE, other programs). Destroying
      // the form under a running handler would pull it from under the run:
      // the handler is asked to stop, and RunHandler closes the form after it.
      if (handlersRunning_ > 0) {
        closeRequested_ = true;
        return 0;
      }
      break;
    case WM_ENDSESSION:
      // The session ends and the process with it, perhaps before this
      // returns. A run is between two shortcuts here, with nothing half
      // saved; it is asked to stop in case there is time.
      if (wParam != FALSE) sessionEnding_ = true;
      if (wParam != FALSE && handlersRunning_ > 0) closeRequested_ = true;
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case kShownMessage:
      if (OnShown) RunHandler(OnShown);
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_DESTROY:
      if (application_.MainForm() == this) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      OnNcDestroy(window);
      return result;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void TForm::OnCommand(int id, int notification) noexcept {
  if (notification != BN_CLICKED) return;
  if (TWinControl* control = FindControl(id); control != nullptr) DispatchClick(*control);
}

LRESULT TForm::OnSetCursor(WPARAM wParam, LPARAM lParam) {
  // During a run every part of the form, frame and controls included, shows
  // the hourglass: the disabled controls leave the question to the form, and
  // the class cursor would undo a SetCursor made once at the start.
  if (!inLongRun_) return DefWindowProcW(Handle(), WM_SETCURSOR, wParam, lParam);
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  return TRUE;
}

void TForm::OnActivate(bool active) noexcept {
  // A plain window forgets its focused control when it loses activation;
  // dialogs keep it, and this form behaves like one.
  if (!active) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(Handle(), focus)) lastFocus_ = focus;
    return;
  }
  if (lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(Handle(), lastFocus_)) {
    SetFocus(lastFocus_);
  } else if (const HWND first = GetNextDlgTabItem(Handle(), nullptr, FALSE); first != nullptr) {
    SetFocus(first);
  }
}

void TForm::OnDropFiles(HDROP drop) noexcept {
  std::vector<std::wstring> paths;
  // During a run (or a dialog) a drop is ignored, not kept for later.
  if (onDrop_ && handlersRunning_ == 0) {
    try {
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        if (!path.empty()) paths.push_back(std::move(path));
      }
    } catch (...) {
      paths.clear();  // out of memory for the names: as if nothing was dropped
    }
  }
  DragFinish(drop);
  if (!paths.empty()) RunHandler([this, &paths] { onDrop_(paths); });
}

void TForm::OnNcDestroy(HWND window) noexcept {
  // The system has destroyed every child with the form: the controls' owners
  // must not destroy them a second time.
  for (TWinControl* control : controls_) control->HandleDestroyed();
  // `window` itself: when the destruction started in ~TForm, window_ is empty already.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  window_.release();
  lastFocus_ = nullptr;
}

}  // namespace toolkit
