#pragma once
// A long piece of work done on the form's own thread, one step at a time,
// while the form stays alive on screen: it takes no input, shows the
// hourglass and its progress, and still paints and answers the system.

#include <windows.h>

#include <cstdint>
#include <string>

#include "toolkit/TaskbarProgress.h"

namespace toolkit {

class TForm;

class TLongRun {
 public:
  // How often, at most, the work stops to let the window process messages,
  // and how often the caption and the taskbar show a new percentage.
  static constexpr ULONGLONG kMessageIntervalMs = 50;
  static constexpr ULONGLONG kProgressIntervalMs = 200;

  // Starts the run: the form is disabled, the hourglass shows over it and it
  // is repainted at once (a dialog that has just closed leaves holes in it).
  explicit TLongRun(TForm& form);
  // Ends the run, however it ends: caption and taskbar as before the run, the
  // form enabled with its focus back, and a quit that arrived during the run
  // posted again, so that the message loop ends after the run.
  ~TLongRun();
  TLongRun(const TLongRun&) = delete;
  TLongRun& operator=(const TLongRun&) = delete;

  // The work is `done` of `total` through (any unit; a total of 0 counts as
  // finished). Call it often: it only reads a clock until the next
  // interval has come.
  void Progress(std::int64_t done, std::int64_t total);

 private:
  void ShowProgress(std::int64_t done, std::int64_t total, ULONGLONG now);
  void ProcessPendingMessages() noexcept;

  TForm& form_;
  std::wstring caption_;
  HWND focus_ = nullptr;
  HCURSOR previousCursor_ = nullptr;
  TTaskbarProgress taskbar_;
  ULONGLONG lastMessages_ = 0;
  ULONGLONG lastShown_ = 0;
  int shownPercent_ = -1;
  bool quitDeferred_ = false;
  int quitCode_ = 0;
};

}  // namespace toolkit
