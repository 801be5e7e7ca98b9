#pragma once
// A top-level window holding controls. Positions and sizes are given in pixels
// at 96 dots per inch and scaled to the system's DPI; the window's position is
// in screen pixels and taken as it stands.

#include <windows.h>
#include <shellapi.h>

#include <functional>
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

  // Shows the window and puts the focus on its first tab stop. OnShown, when
  // set, runs once the window has painted, as a handler (see RunHandler).
  void Show();
  std::function<void()> OnShown;

  // Files dropped onto the window (from Explorer, as wide paths) go to
  // `onDrop`, in the order given, as a handler (see RunHandler); files
  // dropped while a handler runs are ignored.
  void AcceptFiles(std::function<void(const std::vector<std::wstring>&)> onDrop);

  // Runs one of the form's handlers (a click, a drop, the start): an
  // exception that leaves it is shown in the application's error box and
  // goes no further, so the window stays usable; a run stopped by a close
  // request (TRunStopped) ends without a word. Afterwards a close asked for
  // during the handler closes the form, and a quit that came during a run is
  // acted on: after the run and after its error box.
  void RunHandler(const std::function<void()>& handler) noexcept;

  // Runs a control's click as a handler.
  void DispatchClick(TWinControl& control) noexcept;

  // A handler is running and a close of the form was asked for meanwhile
  // (its close button, Alt+F4, WM_CLOSE from another program, the end of the
  // session): the handler is to end as soon as it can.
  bool CloseRequested() const noexcept { return closeRequested_; }
  // The close comes from the end of the session (log-off, shut-down): the
  // process may end at any moment, with no time for a box.
  bool SessionEnding() const noexcept { return sessionEnding_; }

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
  void OnDropFiles(HDROP drop) noexcept;
  void OnNcDestroy(HWND window) noexcept;

  TApplication& application_;
  TScaling scaling_;
  UniqueFont font_;
  UniqueWindow window_;
  std::vector<TWinControl*> controls_;
  int nextControlId_ = 100;
  HWND lastFocus_ = nullptr;
  std::function<void(const std::vector<std::wstring>&)> onDrop_;
  int handlersRunning_ = 0;
  bool closeRequested_ = false;
  bool sessionEnding_ = false;
  bool inLongRun_ = false;
};

}  // namespace toolkit
