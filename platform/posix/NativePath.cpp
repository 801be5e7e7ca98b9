#include "platform/posix/NativePath.h"

#include "platform/Text.h"

namespace platform {

std::string ToNativePath(std::u16string_view path) {
  // In UTF-8 a byte 0x5C is always the backslash itself, so the swap is safe here.
  std::string utf8 = Utf16ToUtf8(path.substr(0, path.find(u'\0')));
  for (char& c : utf8) {
    if (c == '\\') c = '/';
  }
  return utf8;
}

std::u16string FromNativePath(std::string_view nativePath) {
  std::u16string path = Utf8ToUtf16(nativePath);
  for (char16_t& unit : path) {
    if (unit == u'/') unit = u'\\';
  }
  return path;
}

}  // namespace platform
