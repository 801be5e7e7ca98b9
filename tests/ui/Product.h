#pragma once
// Where the tests find the program under test.

#include <string>

#include "platform/Platform.h"
#include "text/Text.h"

namespace guidriver {

inline std::wstring WideFromAnsi(const std::string& ansi) {
  const std::u16string wide = platform::AnsiToUtf16(ansi);
  return std::wstring(wide.begin(), wide.end());
}

// qav2lnk.exe as CMake built it, seen from Wine (drive Z: is the Unix root).
inline std::wstring ProductPath() {
  const std::u16string path = text::WinePathOfUnixPath(QAV2LNK_PRODUCT_HOST_PATH);
  return std::wstring(path.begin(), path.end());
}

}  // namespace guidriver
