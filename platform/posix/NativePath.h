#pragma once
// The posix build's paths are ANSI (CP932) with "\" separators, like Windows
// paths. These turn them into the file system's UTF-8 paths with "/" and back.

#include <string>
#include <string_view>

namespace platform {

std::string ToNativePath(std::string_view ansiPath);
std::string FromNativePath(std::string_view nativePath);

}  // namespace platform
