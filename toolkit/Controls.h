#pragma once
// The standard controls a form holds: push button, group box, radio button.
// A control is created in its constructor as a child of its parent, with the
// form's font; creation order is tab order.

#include <windows.h>

#include <functional>
#include <string_view>

#include "toolkit/Form.h"
#include "toolkit/Handles.h"

namespace toolkit {

class TWinControl {
 public:
  virtual ~TWinControl();
  TWinControl(const TWinControl&) = delete;
  TWinControl& operator=(const TWinControl&) = delete;

  HWND Handle() const noexcept { return window_.get(); }
  TForm& Form() const noexcept { return form_; }

 protected:
  // `bounds` in design pixels, relative to the parent's client area.
  TWinControl(TForm& form, HWND parent, const wchar_t* windowClass, std::wstring_view caption, DWORD style,
              DWORD extendedStyle, TBounds bounds);

 private:
  friend class TForm;
  // Run by the form when the control reports a click. Exceptions reach the form.
  virtual void Clicked() {}
  // The parent has destroyed the window together with itself.
  void HandleDestroyed() noexcept { window_.release(); }

  TForm& form_;
  int id_;
  UniqueWindow window_;
};

class TButton : public TWinControl {
 public:
  TButton(TForm& parent, TBounds bounds, std::wstring_view caption);
  std::function<void()> OnClick;

 private:
  void Clicked() override;
};

// A frame with a caption that holds other controls. Keyboard navigation goes
// into it (WS_EX_CONTROLPARENT), and the notifications of the controls inside,
// which the system sends to their parent, go on to the form.
class TGroupBox : public TWinControl {
 public:
  TGroupBox(TForm& parent, TBounds bounds, std::wstring_view caption);
  ~TGroupBox() override;

 private:
  static LRESULT CALLBACK ForwardingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR subclassId, DWORD_PTR form);
};

// The radio buttons of one group box form one exclusive choice. The first one
// starts the group and is its tab stop.
class TRadioButton : public TWinControl {
 public:
  enum class Position { FirstOfGroup, InGroup };
  TRadioButton(TGroupBox& parent, TBounds bounds, std::wstring_view caption, Position position);

  bool Checked() const noexcept;
  void SetChecked(bool checked) noexcept;
};

}  // namespace toolkit
