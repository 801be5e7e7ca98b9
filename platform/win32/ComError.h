#pragma once
// The message of a failed COM call, as the program shows it.

#include <string>
#include <string_view>

namespace platform {

// The system's own text for a Win32 or COM error code as it gives it, line
// breaks and all; empty when it has none.
std::u16string SystemText(unsigned long code);

// The system's text for a code with its trailing blanks, line breaks and full
// stops removed ("Class not registered.\r\n" gives "Class not registered").
std::string CleanSystemMessage(std::u16string_view text);

// The message for `code`: the system's cleaned text, or "OLE エラー " and the
// code as eight hexadecimal digits when the system has no text for it.
std::string ComErrorMessage(long code);

// The same, given the system's text (empty when it has none).
std::string ComErrorMessage(long code, std::u16string_view systemText);

}  // namespace platform
