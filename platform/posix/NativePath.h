#pragma once
// The posix build's paths are ANSI (CP932) with "\" separators, like Windows
// paths. These turn them into the file system's UTF-8 paths with "/" and back.

#include <string>
#include <string_view>

namespace platform {

std::string ToNativePath(std::string_view ansiPath);
// The same for a program path already in UTF-16 (taken up to a zero unit).
std::string ToNativePath(std::u16string_view path);
std::string FromNativePath(std::string_view nativePath);

}  // namespace platform
