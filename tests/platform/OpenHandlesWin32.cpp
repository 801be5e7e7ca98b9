/*
 * Reads the system's count of handles open in this process, for comparing before and after a call.
 */
#include <windows.h>

#include "tests/platform/OpenHandles.h"

namespace platformtest {

std::size_t OpenHandleCount() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
}

}  // namespace platformtest
