#include "errors/Messages.h"

#include <cstdio>

#include "text/Text.h"

namespace errors {

std::u16string WithFullStop(std::u16string message) {
  if (!message.empty() && message.back() > u'.') message.push_back(u'.');
  return message;
}

std::u16string FirstOfTwo(std::u16string message) { return WithFullStop(std::move(message)) + u"\n"; }

namespace {
// A Japanese system text ends its sentence with the ideographic or the
// full-width full stop; left in place, the box would show "。." after it.
bool IsFullStop(char16_t c) { return c == u'.' || c == u'\u3002' || c == u'\uFF0E'; }
}  // namespace

std::u16string SystemMessage(std::u16string_view systemText) {
  std::size_t length = systemText.size();
  // Blanks and line breaks are the control range and the space; the system's
  // texts end with ".\r\n" or ". ", and the error box gives the full stop.
  while (length > 0 && (systemText[length - 1] <= u' ' || IsFullStop(systemText[length - 1]))) --length;
  return std::u16string(systemText.substr(0, length));
}

std::u16string ComErrorMessage(long code, std::u16string_view systemText) {
  std::u16string message = SystemMessage(systemText);
  if (!message.empty()) return message;
  char digits[16];
  // Eight hexadecimal digits in upper case, the way Windows shows such codes.
  std::snprintf(digits, sizeof digits, "%.8lX", static_cast<unsigned long>(code) & 0xFFFFFFFFul);
  return u"OLE エラー " + text::Utf8ToUtf16(digits);
}

std::u16string UnknownErrorMessage() { return u"不明な例外が発生しました"; }

}  // namespace errors
