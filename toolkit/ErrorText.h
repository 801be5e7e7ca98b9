#pragma once
// The texts of the standard error box.

#include <exception>
#include <string>
#include <string_view>

namespace toolkit {

// The application's default title, from the executable's path: the file name
// up to its first ".", its first character kept and every later character in
// lower case ("C:\Tools\CONVERT.EXE" gives "Convert", "My.Tool.exe" gives "My").
std::wstring DefaultTitle(std::wstring_view executablePath);

// `message` with a full stop appended when it is not empty and its last
// character's code lies above that of "." (so a message ending in ".", "!",
// ")" or a blank is left as it is).
std::wstring WithFullStop(std::wstring message);

// The message of the exception in flight (call inside a catch block): the
// program's own errors with their ANSI file names converted by the ANSI code
// page, other standard exceptions from their UTF-8 what().
std::wstring CurrentExceptionMessage();

}  // namespace toolkit
