#pragma once
// A top-level window holding controls. Positions and sizes are given in pixels
// at 96 dots per inch and scaled to the system's DPI; the window's position is
// in screen pixels and taken as it stands.

#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/Handles.h"

namespace toolkit {

class TApplication;
class TWinControl;

struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

struct TFont {
  std::wstring Face;
  BYTE Charset = DEFAULT_CHARSET;
  int Height = 12;  // character height in pixels at 96 dpi (the cell without its internal leading)
};

struct TFormDesign {
  const wchar_t* ClassName = L"TForm";
  std::wstring Caption;
  TBounds Bounds;  // outer size, frame and caption included
  TFont Font;
};

// The factor between design pixels (96 dpi) and the screen's.
class TScaling {
 public:
  explicit TScaling(int dpi) noexcept : dpi_(dpi) {}
  // The system's DPI for text, which a DPI-aware process sees unvirtualised.
  static TScaling System() noexcept;
  int Dpi() const noexcept { return dpi_; }
  int operator()(int designPixels) const noexcept { return MulDiv(designPixels, dpi_, 96); }

 private:
  int dpi_;
};

class TForm {
 public:
  // Creates the window, hidden; the controls are created by the derived form.
  TForm(TApplication& application, const TFormDesign& design);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle() const noexcept { return window_.get(); }
  TApplication& Application() const noexcept { return application_; }
  const TScaling& Scaling() const noexcept { return scaling_; }
  HFONT Font() const noexcept { return font_.get(); }

  // Shows the window and puts the focus on its first tab stop.
  void Show();

  // Runs a control's click: an exception that leaves it is shown in the
  // application's error box and goes no further, so the window stays usable.
  void DispatchClick(TWinControl& control) noexcept;

  // A TLongRun is working on this form's thread (see LongRun.h).
  bool InLongRun() const noexcept { return inLongRun_; }

 private:
  friend class TWinControl;
  friend class TLongRun;
  int AddControl(TWinControl& control);
  void RemoveControl(TWinControl& control) noexcept;
  TWinControl* FindControl(int id) const noexcept;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(int id, int notification) noexcept;
  LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
  void OnActivate(bool active) noexcept;
  void OnNcDestroy(HWND window) noexcept;

  TApplication& application_;
  TScaling scaling_;
  UniqueFont font_;
  UniqueWindow window_;
  std::vector<TWinControl*> controls_;
  int nextControlId_ = 100;
  HWND lastFocus_ = nullptr;
  bool inLongRun_ = false;
};

}  // namespace toolkit
