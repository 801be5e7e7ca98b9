#include "platform/win32/ComError.h"

#include <windows.h>

#include <cstdio>

#include "text/Text.h"

namespace platform {

std::string CleanSystemMessage(std::u16string_view systemText) {
  std::size_t length = systemText.size();
  // Blanks and line breaks are the control range and the space; the system's
  // texts end with ".\r\n" or ". " and the program shows them without it.
  while (length > 0 && (systemText[length - 1] <= u' ' || systemText[length - 1] == u'.')) --length;
  return text::Utf16ToUtf8(systemText.substr(0, length));
}

std::string ComErrorMessage(long code, std::u16string_view systemText) {
  std::string message = CleanSystemMessage(systemText);
  if (!message.empty()) return message;
  char digits[16];
  // Eight hexadecimal digits in upper case, the way Windows shows such codes.
  std::snprintf(digits, sizeof digits, "%.8lX", static_cast<unsigned long>(code) & 0xFFFFFFFFul);
  return std::string("OLE エラー ") + digits;
}

std::u16string SystemText(unsigned long code) {
  wchar_t buffer[512];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      buffer, static_cast<DWORD>(sizeof buffer / sizeof buffer[0]), nullptr);
  return std::u16string(reinterpret_cast<const char16_t*>(buffer), length);
}

std::string ComErrorMessage(long code) { return ComErrorMessage(code, SystemText(static_cast<unsigned long>(code))); }

}  // namespace platform
