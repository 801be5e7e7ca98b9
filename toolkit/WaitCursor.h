#pragma once
// The hourglass while the thread is busy and pumps no messages.

#include <windows.h>

namespace toolkit {

class TWaitCursor {
 public:
  // IDC_WAIT is a shared system cursor: it is never destroyed.
  TWaitCursor() noexcept : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~TWaitCursor() { SetCursor(previous_); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

}  // namespace toolkit
