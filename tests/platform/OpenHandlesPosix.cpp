#include <filesystem>

#include "tests/platform/OpenHandles.h"

namespace platformtest {

// The listing's own descriptor is counted every time alike.
std::size_t OpenHandleCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

}  // namespace platformtest
