#pragma once
// The texts of the program's error box: its title and its message.

#include <exception>
#include <string>
#include <string_view>

namespace ui {

// The application's default title, from the executable's path: the file name
// up to its first ".", its first character kept and every later character in
// lower case ("C:\Tools\CONVERT.EXE" gives "Convert", "My.Tool.exe" gives "My").
std::wstring DefaultTitle(std::wstring_view executablePath);
// The running program's: the boxes' title.
std::wstring ProgramTitle();

// `message` as the error box shows it: errors::WithFullStop, the program's
// one full-stop rule, for the window layer's wide texts.
std::wstring WithFullStop(std::wstring message);

// The message of the exception in flight (call inside a catch block): the
// program's own errors as they word themselves, a system error with the
// system's wide text for its code (errors::SystemMessage), other standard
// exceptions from their UTF-8 what(), anything else as an unknown error.
std::wstring CurrentExceptionMessage();

}  // namespace ui
