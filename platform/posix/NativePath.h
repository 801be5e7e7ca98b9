#pragma once
// The program's paths are UTF-16 with "\\" separators, like Windows paths.
// These turn them into the file system's UTF-8 paths with "/" and back.

#include <string>
#include <string_view>

namespace platform {

// Taken up to a zero unit, as the system would.
std::string ToNativePath(std::u16string_view path);
std::u16string FromNativePath(std::string_view nativePath);

// Whether the file at `nativePath` is one this process holds open as a
// ReadOnlyFile. Windows cannot replace such a file; the posix shortcut writer
// asks this to fail the same way.
bool IsHeldOpen(const std::string& nativePath);

}  // namespace platform
