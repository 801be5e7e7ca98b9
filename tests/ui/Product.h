#pragma once
// Where the tests find the program under test.

#include <string>

#include "platform/Platform.h"
#include "text/Text.h"
#include "text/Wide.h"

namespace guidriver {

inline std::wstring WideFromAnsi(const std::string& ansi) { return text::ToWide(platform::AnsiToUtf16(ansi)); }

// qav2lnk.exe as CMake built it, seen from Wine (drive Z: is the Unix root).
inline std::wstring ProductPath() {
  return text::ToWide(text::WinePathOfUnixPath(QAV2LNK_PRODUCT_HOST_PATH));
}

}  // namespace guidriver
