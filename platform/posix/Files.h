#pragma once
// What the posix layer's files share beyond the seam.

#include <string>

namespace platform {

// Whether the file at the native path `nativePath` is one this process holds
// open as a ReadOnlyFile. Windows cannot replace such a file; the posix
// whole-file save asks this to fail the same way.
bool IsHeldOpen(const std::string& nativePath);

}  // namespace platform
