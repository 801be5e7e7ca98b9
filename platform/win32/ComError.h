#pragma once
// The message of a failed COM call, as the program shows it.

#include <string>

namespace platform {

// The message for `code`: errors::ComErrorMessage over the system's text for
// the code (winapi::SystemText).
std::u16string ComErrorMessage(long code);

}  // namespace platform
