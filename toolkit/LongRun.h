#pragma once
// A long piece of work done on the form's own thread, one step at a time,
// while the form stays alive on screen: it can be moved, sized, minimised
// and closed, keeps painting and shows its progress; its controls take no
// input and the hourglass shows over it.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/TaskbarProgress.h"

namespace toolkit {

class TForm;

// Thrown by TLongRun::Progress once a close of the form was asked for during
// the run: it ends the work between two of its steps. The form's handler
// boundary takes it without a word and then closes the form (see
// TForm::RunHandler). Deliberately no std::exception: nothing that reports
// errors may take it for one.
struct TRunStopped {};

class TLongRun {
 public:
  // How often, at most, the work stops to let the window process messages,
  // and how often the caption and the taskbar show a new percentage.
  static constexpr ULONGLONG kMessageIntervalMs = 50;
  static constexpr ULONGLONG kProgressIntervalMs = 200;

  // Starts the run: the form's controls are disabled (the keyboard focus goes
  // to the form, so that Alt+F4 and the system menu still work), the
  // hourglass shows over the form and it is repainted at once (a dialog that
  // has just closed leaves holes in it).
  explicit TLongRun(TForm& form);
  // Ends the run, however it ends: caption and taskbar as before the run, the
  // controls enabled again and the focus back where it was.
  ~TLongRun();
  TLongRun(const TLongRun&) = delete;
  TLongRun& operator=(const TLongRun&) = delete;

  // The work is `done` of `total` through (any unit; a total of 0 counts as
  // finished). Call it between two steps of the work, where stopping leaves
  // nothing half done, and often: it only reads a clock until the next
  // interval has come, then takes the window's messages. Throws TRunStopped
  // when a close of the form has been asked for.
  void Progress(std::int64_t done, std::int64_t total);

 private:
  void ShowProgress(std::int64_t done, std::int64_t total, ULONGLONG now);
  void ProcessPendingMessages() noexcept;
  bool IsInputToAControl(const MSG& message) const noexcept;

  TForm& form_;
  std::wstring caption_;
  HWND focus_ = nullptr;
  HCURSOR previousCursor_ = nullptr;
  std::vector<HWND> disabled_;  // the controls this run disabled, to enable again
  TTaskbarProgress taskbar_;
  ULONGLONG lastMessages_ = 0;
  ULONGLONG lastShown_ = 0;
  int shownPercent_ = -1;
};

}  // namespace toolkit
