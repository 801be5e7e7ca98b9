#include "winapi/SystemPath.h"

#include <windows.h>

#include <algorithm>

namespace winapi {

std::wstring SystemPath(const std::function<unsigned long(wchar_t*, unsigned long)>& call) {
  constexpr std::size_t kLongestPath = 32768;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const unsigned long length = call(path.data(), static_cast<unsigned long>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= kLongestPath) return {};
    // A call that only says "cut" gets twice the room; one that names its
    // need gets at least that.
    path.resize(std::min(kLongestPath, std::max<std::size_t>(length + 1, path.size() * 2)));
  }
}

}  // namespace winapi
