#include <filesystem>
#include <system_error>

#include "tests/platform/HeldFolder.h"
#include "text/Text.h"

namespace platformtest {

bool FolderIsHeld(const std::u16string& path) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::canonical(text::NativePathOf(path));
  for (const auto& descriptor : fs::directory_iterator("/proc/self/fd")) {
    std::error_code gone;  // the listing's own descriptor is closed by now
    if (fs::read_symlink(descriptor.path(), gone) == folder) return true;
  }
  return false;
}

}  // namespace platformtest
