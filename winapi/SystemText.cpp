/*
 * Looks up an error code's message with one FormatMessageW call into a fixed buffer.
 */
#include "winapi/SystemText.h"

#include <windows.h>

#include "text/Wide.h"

namespace winapi {

std::u16string SystemText(unsigned long code) {
  std::u16string message(512, u'\0');
  // Inserts such as %1 stay unexpanded, as no arguments are passed.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      text::AsWide(message.data()), static_cast<DWORD>(message.size()), nullptr);
  // Zero on failure, including a text too long for the buffer, so the result is then empty.
  message.resize(length);
  return message;
}

}  // namespace winapi
