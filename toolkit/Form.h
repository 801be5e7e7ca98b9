#pragma once
// A top-level window holding standard controls, and the one gate through
// which the system enters the program's own code. Positions and sizes are
// given in pixels at 96 dots per inch and scaled to the system's DPI; the
// window's position is in screen pixels and taken as it stands.

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Handles.h"

namespace toolkit {

class TApplication;
class TControl;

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

// Thrown out of a handler once a close of the form has been asked for, to
// end it at its next step (TLongRun::Progress between two shortcuts, a run
// that is about to start). The gate takes it without a word. Deliberately no
// std::exception: nothing that reports errors may take it for one.
struct TRunStopped {};

class TForm {
 public:
  // Creates the window, hidden; the controls are created by the derived
  // form. Throws errors::WindowCreationError when the system will not.
  TForm(TApplication& application, const TFormDesign& design);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle() const noexcept { return window_.get(); }
  TApplication& Application() const noexcept { return application_; }
  // `designPixels` at 96 dpi in the screen's pixels: the system's DPI for
  // text, which a DPI-aware process sees unvirtualised.
  int Scaled(int designPixels) const noexcept { return MulDiv(designPixels, dpi_, 96); }
  HFONT Font() const noexcept { return font_.get(); }

  // Posted by Show to the form itself: it arrives after the first painting,
  // and OnShown runs on it.
  static constexpr UINT kShownMessage = WM_APP + 1;

  // Shows the window and puts the focus on its first tab stop. OnShown, when
  // set, then runs through the gate, once.
  void Show();
  std::function<void()> OnShown;

  // Files dropped onto the window (from Explorer, as wide paths) go to
  // `onDrop` through the gate, in the order given.
  void AcceptFiles(std::function<void(const std::vector<std::wstring>&)> onDrop);

  // The gate. Every entry from the system into the program's own code (a
  // click, a drop, the start's OnShown) runs through here, and nothing else
  // decides whether it may: while a handler runs, whatever it is doing (a
  // run, a box, a dialog), or once a close or quit is on its way, another is
  // refused, not queued, and false is returned (a start refused so is tried
  // again after that handler, so that it runs exactly once). An exception
  // that leaves the handler is shown in the application's error box
  // (TRunStopped without a word), so the window stays usable. Afterwards a
  // close asked for during the handler closes the form (WM_CLOSE, as any
  // close), and a quit taken from the queue during it is posted again.
  bool RunHandler(const std::function<void()>& handler) noexcept;

  // The window's state, all of it here.
  bool HandlerRunning() const noexcept { return handlerRunning_; }
  // A close of the form was asked for during a handler (its close button,
  // Alt+F4, WM_CLOSE from another program, the end of the session): the
  // handler ends at its next step and the form closes after it; nothing
  // starts meanwhile.
  bool CloseRequested() const noexcept { return closeRequested_; }
  // The close comes from the end of the session (log-off, shut-down): the
  // process may end at any moment, with no time for a box.
  bool SessionEnding() const noexcept { return sessionEnding_; }
  // A quit request (WM_QUIT) that a run took from the queue (TLongRun): kept
  // until the handler and its error box are over, then posted again. Nothing
  // starts meanwhile.
  void DeferQuit(int exitCode) noexcept;
  bool QuitDeferred() const noexcept { return quitDeferred_; }
  // Whether the running handler may take its next step (a dialog, a run,
  // the next file): no close asked for and no quit waiting.
  bool MayGoOn() const noexcept { return !closeRequested_ && !quitDeferred_; }
  // A run is in progress (BeginRun to EndRun).
  bool InLongRun() const noexcept { return inLongRun_; }

  // A run begins: the focus leaves the controls for the form (so that Alt+F4
  // and the system menu keep working), the controls are disabled and the
  // hourglass shows over the whole form. EndRun enables again what BeginRun
  // disabled and gives the focus back to the control that had it.
  void BeginRun();
  void EndRun() noexcept;

  // Asks `question` in a warning box with OK and Cancel, titled as the error
  // box is. True for OK, unless a close was asked for while it was open.
  bool Confirm(const std::wstring& question) noexcept;

 private:
  friend class TControl;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnActivate(bool active) noexcept;
  void OnDropFiles(HDROP drop) noexcept;

  TApplication& application_;
  int dpi_;
  UniqueFont font_;
  UniqueWindow window_;
  std::vector<TControl*> controls_;  // in creation (tab) order
  HWND lastFocus_ = nullptr;         // the control that had the focus when the form lost activation
  std::function<void(const std::vector<std::wstring>&)> onDrop_;

  bool handlerRunning_ = false;
  bool closeRequested_ = false;
  bool sessionEnding_ = false;
  bool quitDeferred_ = false;
  int quitCode_ = 0;
  bool inLongRun_ = false;
  HWND runFocus_ = nullptr;              // the control that had the focus as the run began
  std::vector<HWND> disabledByRun_;      // the controls the run disabled, to enable again
  HCURSOR cursorBeforeRun_ = nullptr;
};

// A standard control: created in its constructor as a child of `parent` with
// the form's font; creation order is tab order. The form's window destroys
// it with itself.
class TControl {
 public:
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const noexcept { return window_; }
  TForm& Form() const noexcept { return form_; }

 protected:
  // `bounds` in design pixels, relative to the parent's client area. Throws
  // errors::WindowCreationError when the system will not create it.
  TControl(TForm& form, HWND parent, std::wstring_view caption, DWORD style, DWORD extendedStyle, TBounds bounds);

 private:
  friend class TForm;
  // Run through the form's gate when the control reports a click.
  virtual void Clicked() {}

  TForm& form_;
  HWND window_ = nullptr;
};

class TButton : public TControl {
 public:
  TButton(TForm& parent, TBounds bounds, std::wstring_view caption);
  std::function<void()> OnClick;

 private:
  void Clicked() override {
    if (OnClick) OnClick();
  }
};

// A frame with a caption around other controls; keyboard navigation goes
// into it (WS_EX_CONTROLPARENT).
class TGroupBox : public TControl {
 public:
  TGroupBox(TForm& parent, TBounds bounds, std::wstring_view caption);
};

// The radio buttons of one group box form one exclusive choice. The first one
// starts the group and is its tab stop.
class TRadioButton : public TControl {
 public:
  enum class Position { FirstOfGroup, InGroup };
  TRadioButton(TGroupBox& parent, TBounds bounds, std::wstring_view caption, Position position);

  bool Checked() const noexcept { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void SetChecked(bool checked) noexcept {
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
};

}  // namespace toolkit
