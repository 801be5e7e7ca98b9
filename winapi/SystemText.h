#pragma once
// The system's own text for an error code. Part of winapi/, the Windows
// plumbing that toolkit/ and platform/win32/ both include; how the program
// words such a text is errors/Messages.h's business.

#include <string>

namespace winapi {

// The system's text for a Win32 or COM error code as it gives it, line breaks
// and all; empty when it has none.
std::u16string SystemText(unsigned long code);

}  // namespace winapi
