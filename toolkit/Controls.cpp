/*
 * Wraps the system's button windows as children of a form. The base constructor registers each
 * control with the form for an id, then creates and fonts the window; the destructor undoes both.
 * Clicks arrive as WM_COMMAND at the parent window, so a group box passes those of its radio
 * buttons on to the form. A group box must exist before its radio buttons, which take its window
 * as parent.
 */
#include "toolkit/Controls.h"

#include <commctrl.h>

#include <string>
#include <system_error>

#include "toolkit/Application.h"

namespace toolkit {

TWinControl::TWinControl(TForm& form, HWND parent, const wchar_t* windowClass, std::wstring_view caption,
                         DWORD style, DWORD extendedStyle, TBounds bounds)
    : form_(form), id_(form.AddControl(*this)) {
  const TScaling& scale = form.Scaling();
  const std::wstring text(caption);
  const HWND window =
      CreateWindowExW(extendedStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, scale(bounds.Left),
                      scale(bounds.Top), scale(bounds.Width), scale(bounds.Height), parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), form.Application().Instance(), nullptr);
  // The error code is read before RemoveControl can overwrite it. The registration is undone here
  // because a throwing constructor never reaches its own destructor.
  if (window == nullptr) {
    const auto error = GetLastError();
    form.RemoveControl(*this);
    throw std::system_error(static_cast<int>(error), std::system_category(), "CreateWindowEx");
  }
  window_.reset(window);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font()), FALSE);
}

TWinControl::~TWinControl() {
  form_.RemoveControl(*this);
  window_.reset();
}

TButton::TButton(TForm& parent, TBounds bounds, std::wstring_view caption)
    : TWinControl(parent, parent.Handle(), WC_BUTTONW, caption, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0, bounds) {}

void TButton::Clicked() {
  if (OnClick) OnClick();
}

TGroupBox::TGroupBox(TForm& parent, TBounds bounds, std::wstring_view caption)
    : TWinControl(parent, parent.Handle(), WC_BUTTONW, caption, WS_GROUP | BS_GROUPBOX, WS_EX_CONTROLPARENT,
                  bounds) {
  if (!SetWindowSubclass(Handle(), &TGroupBox::ForwardingProc, 0, reinterpret_cast<DWORD_PTR>(&parent))) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "SetWindowSubclass");
  }
}

// Runs before the base destructor destroys the window, so the handle is still valid here unless it
// was already released.
TGroupBox::~TGroupBox() {
  if (Handle() != nullptr) RemoveWindowSubclass(Handle(), &TGroupBox::ForwardingProc, 0);
}

LRESULT CALLBACK TGroupBox::ForwardingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR /*subclassId*/, DWORD_PTR form) {
  switch (message) {
    case WM_COMMAND:
      return SendMessageW(reinterpret_cast<TForm*>(form)->Handle(), message, wParam, lParam);
    case WM_NCDESTROY:
      // The subclass has to go before the window does; the message still travels on to the
      // button's own procedure below.
      RemoveWindowSubclass(window, &TGroupBox::ForwardingProc, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// Only the first button carries WS_GROUP, so later ones join its group until the next control with
// that style.
TRadioButton::TRadioButton(TGroupBox& parent, TBounds bounds, std::wstring_view caption, Position position)
    : TWinControl(parent.Form(), parent.Handle(), WC_BUTTONW, caption,
                  BS_AUTORADIOBUTTON | (position == Position::FirstOfGroup ? WS_GROUP | WS_TABSTOP : 0u), 0,
                  bounds) {}

bool TRadioButton::Checked() const noexcept { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// BM_SETCHECK changes this button alone; only a user's click clears the others in the group.
void TRadioButton::SetChecked(bool checked) noexcept {
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace toolkit
