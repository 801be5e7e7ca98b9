#pragma once
// The program's one top-level window, its controls, and the one gate through
// which the system enters the program's own code. Sizes are pixels at 96 dpi,
// scaled to the system's DPI; the window's position is taken as it stands.

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Handles.h"

namespace toolkit {

struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

struct TFormDesign {
  const wchar_t* ClassName = L"TForm";
  std::wstring Caption;
  std::wstring Title;  // of the boxes
  TBounds Bounds;      // outer size, frame and caption included
  std::wstring FontFace;
  BYTE FontCharset = DEFAULT_CHARSET;
  int FontHeight = 12;  // the character height, without the internal leading
  int IconId = 0;       // the executable's icon group; 0 for none
};

// Thrown out of a handler to end it at its next step (a close or quit is
// known). The gate takes it without a word; no std::exception, so that
// nothing that reports errors takes it for one.
struct TRunStopped {};

// The window's whole state: what runs, and what is pending. A session's end
// is the close it came with; a quit is a close with an exit code.
enum class TRunning { Nothing, Handler, Run };
enum class TPending { Nothing, Close, SessionEnd, Quit };

class TForm {
 public:
  // Creates the window, hidden. Throws errors::WindowCreationError.
  TForm(HINSTANCE instance, const TFormDesign& design);
  virtual ~TForm() { window_.reset(); }
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle() const noexcept { return window_.get(); }
  TRunning Running() const noexcept { return running_; }
  TPending Pending() const noexcept { return pending_; }
  // The close comes from the end of the session: no time is left for a box.
  bool SessionEnding() const noexcept { return pending_ == TPending::SessionEnd; }

  // A control of the system's `className` in `parent` (the form when null),
  // with the form's font; creation order is tab order. Throws
  // errors::WindowCreationError.
  HWND AddControl(int id, HWND parent, const wchar_t* className, const wchar_t* caption, DWORD style,
                  DWORD extendedStyle, TBounds bounds);

  // Posted by Show, so that OnShown runs after the first painting.
  static constexpr UINT kShownMessage = WM_APP + 1;
  void Show();
  // Shows the form and dispatches messages (keyboard as in a dialog) until a
  // quit; the quit's exit code.
  int Run();

  // Entries into the program, each through the gate: a click on a control
  // (by its id), files dropped onto the form, and once the form has painted.
  std::function<void(int id)> OnCommand;
  std::function<void(const std::vector<std::wstring>&)> OnDrop;
  std::function<void()> OnShown;

  // The gate: while anything runs or a close or quit is pending, a handler
  // is refused (false), not queued; a refused start is tried again later.
  // An exception that leaves it is shown (TRunStopped without a word); then
  // a pending close closes the form, a pending quit is posted again.
  bool RunHandler(const std::function<void()>& handler) noexcept;

  // A box titled as the program: the button pressed, or 0 when a close or
  // quit came while it was open.
  int Ask(const std::wstring& text, UINT flags) noexcept;
  bool Confirm(const std::wstring& question) noexcept { return Ask(question, MB_OKCANCEL | MB_ICONWARNING) == IDOK; }
  // After every modal step (a box, the file dialog): a modal loop ends on a
  // quit and posts it again, its answer then meaning nothing. The quit is
  // kept for after the handler. Whether the handler may take its next step.
  bool GoesOn() noexcept;

  // A long run (TLongRun asks for it), inside a handler or alone: the focus
  // goes to the form (Alt+F4 keeps working) and every control takes no input
  // until EndRun, which is handed what ran before. Throws TRunStopped when no
  // run may start.
  TRunning BeginRun();
  void EndRun(TRunning before) noexcept;
  // During a run: the thread's messages, dispatched as the message loop
  // would, but for input to the controls. Whether the run goes on.
  bool TakeMessages() noexcept;

  // Shows the exception in flight (inside a catch block). Never throws.
  virtual void ShowError() noexcept = 0;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  int Scaled(int designPixels) const noexcept { return MulDiv(designPixels, dpi_, 96); }
  bool MayStart(TRunning what) const noexcept;
  void KeepQuit(WPARAM exitCode) noexcept;
  void Settle() noexcept;
  void FocusControl() noexcept;
  void EnableControls(bool enabled) noexcept;
  void OnDropFiles(HDROP drop) noexcept;

  HINSTANCE instance_;
  std::wstring title_;
  int dpi_;
  UniqueFont font_;
  UniqueIcon largeIcon_;
  UniqueIcon smallIcon_;
  UniqueWindow window_;
  HWND lastFocus_ = nullptr;  // the control that had the focus when the form last lost it
  TRunning running_ = TRunning::Nothing;
  TPending pending_ = TPending::Nothing;
  int exitCode_ = 0;  // the last quit's
};

// The text and title of a box.
struct TBoxText {
  std::wstring Text;
  std::wstring Title;
};

// The program's life on its main thread: the form `makeForm` makes runs
// until a quit, whose exit code is returned. When it cannot be made, a box
// owned by no window says why (`startError` describes the exception in
// flight), and the result is 1.
int RunProgram(const std::function<std::unique_ptr<TForm>()>& makeForm,
               const std::function<TBoxText()>& startError) noexcept;

}  // namespace toolkit
