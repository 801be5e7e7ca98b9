/*
 * Builds a COM error's message from its code and the system's text for it.
 */
#include "platform/win32/ComError.h"

#include "errors/Messages.h"
#include "winapi/SystemText.h"

namespace platform {

std::u16string ComErrorMessage(long code) {
  return errors::ComErrorMessage(code, winapi::SystemText(static_cast<unsigned long>(code)));
}

}  // namespace platform
