#pragma once
// The application object: the COM apartment of the main thread, the title and
// icon of the program, the standard error box and the message loop.

#include <windows.h>

#include <string>

#include "toolkit/ComApartment.h"
#include "toolkit/Handles.h"

namespace toolkit {

class TForm;

class TApplication {
 public:
  // `iconResourceId`: the executable's icon group, used for every form.
  TApplication(HINSTANCE instance, int iconResourceId);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  HINSTANCE Instance() const noexcept { return instance_; }
  // The default title (see DefaultTitle), the error box's caption.
  const std::wstring& Title() const noexcept { return title_; }
  HICON LargeIcon() const noexcept { return largeIcon_.get(); }
  HICON SmallIcon() const noexcept { return smallIcon_.get(); }

  // The first form created becomes the main form: it owns the error box, and
  // closing it ends the message loop.
  TForm* MainForm() const noexcept { return mainForm_; }

  // Asks the user `question` in a warning box with OK and Cancel, titled as
  // the error box is; true for OK.
  bool Confirm(const std::wstring& question) noexcept;

  // Shows the exception in flight in the standard error box (call inside a
  // catch block). Never throws.
  void HandleException() noexcept;

  // Shows `form` and dispatches messages until the main form is closed, with
  // dialog-style keyboard navigation (Tab, arrows, access keys) in `form`.
  void Run(TForm& form);

  // A quit request (WM_QUIT) that came while a run took the messages: kept
  // until the run and its error box are over, then posted again by
  // PostDeferredQuit.
  void DeferQuit(int exitCode) noexcept;
  bool QuitDeferred() const noexcept { return quitDeferred_; }
  void PostDeferredQuit() noexcept;

 private:
  friend class TForm;
  void FormCreated(TForm& form) noexcept;
  void FormDestroyed(TForm& form) noexcept;

  TComApartment com_;  // first in, last out: everything else may use COM
  HINSTANCE instance_;
  std::wstring title_;
  UniqueIcon largeIcon_;
  UniqueIcon smallIcon_;
  TForm* mainForm_ = nullptr;
  bool quitDeferred_ = false;
  int quitCode_ = 0;
};

}  // namespace toolkit
