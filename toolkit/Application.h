#pragma once
// The application object: the COM apartment of the main thread, the title and
// icon of the program, the standard error box and the message loop.

#include <windows.h>
#include <objbase.h>

#include <string>

#include "toolkit/Handles.h"

namespace toolkit {

class TForm;

// The main thread's COM apartment, for the lifetime of the guard. A failure
// to enter it is kept, not thrown: the program runs on and only the shell
// link objects will fail.
class TComApartment {
 public:
  TComApartment() noexcept : result_(CoInitialize(nullptr)) {}
  // Every successful CoInitialize, S_FALSE (already initialised) included,
  // needs its CoUninitialize; a failed one (such as RPC_E_CHANGED_MODE) must
  // not get one, or it would tear down an apartment that someone else owns.
  ~TComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

 private:
  HRESULT result_;
};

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

  // Shows the exception in flight in the standard error box (call inside a
  // catch block). Never throws.
  void HandleException() noexcept;

  // Shows `form` and dispatches messages until the main form is closed, with
  // dialog-style keyboard navigation (Tab, arrows, access keys) in `form`.
  void Run(TForm& form);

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
};

}  // namespace toolkit
